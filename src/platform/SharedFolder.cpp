#include "SharedFolder.h"

#include "platform/DescriptorBudget.h"

#include <unistd.h>

SharedFolder::SharedFolder(int descriptor, std::atomic<int> *held, bool owned)
    : descriptor(descriptor)
    , m_held(held)
    , m_owned(owned)
{
    if (m_held)
        m_held->fetch_add(1, std::memory_order_relaxed);
}

SharedFolder::~SharedFolder()
{
    if (m_owned) {
        ::close(descriptor);
        DescriptorBudget::shared().give();
    }
    if (m_held)
        m_held->fetch_sub(1, std::memory_order_relaxed);
}
