/*
 * Counts itself in held while it lives, and on destruction closes its budget copy, if it has one,
 * and returns that slot to DescriptorBudget.
 */
#include "SharedFolder.h"

#include "platform/DescriptorBudget.h"

#include <utility>

SharedFolder::SharedFolder(FileDescriptor copy, std::atomic<int> *held)
    : descriptor(copy.get())
    , m_copy(std::move(copy))
    , m_held(held)
{
    if (m_held)
        m_held->fetch_add(1, std::memory_order_relaxed);
}

SharedFolder::SharedFolder(int callers)
    : descriptor(callers)
{
}

SharedFolder::~SharedFolder()
{
    if (m_copy.isOpen()) {
        m_copy.close();
        DescriptorBudget::shared().give();
    }
    if (m_held)
        m_held->fetch_sub(1, std::memory_order_relaxed);
}
