#pragma once

// Lets every tst_*.cpp of an area add its test classes to the area's one executable.

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

using TestFactory = std::function<QObject *()>;

std::vector<std::pair<const char *, TestFactory>> &registeredTests();

struct TestRegistration {
    TestRegistration(const char *name, TestFactory factory)
    {
        registeredTests().emplace_back(name, std::move(factory));
    }
};

#define QUILLMERE_TEST(Class) \
    static const TestRegistration s_testRegistration_##Class(#Class, [] { return new Class; });
