/*
 * Checks that getParameter<T>(name) creates at most one parameter per name in the pool's
 * parameters map, returns that same object on later calls, and throws std::invalid_argument when
 * an existing name is requested with another type, leaving the entry as it was. The map orders
 * names by byte value and keeps each entry's concrete parameter type.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ParameterPool.h"

namespace {

TEST(ParameterPool, HandsOutOneParameterPerName) {
    ParameterPool pool;
    ofParameter<int>& first = pool.getParameter<int>("half_kernel");
    first = 7;
    ofParameter<int>& second = pool.getParameter<int>("half_kernel");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.get(), 7);
    EXPECT_EQ(second.getName(), "half_kernel");
    ASSERT_EQ(pool.parameters.size(), 1u);
    // The map holds a reference to the same value: setting through it reaches the handle.
    pool.parameters.at("half_kernel")->cast<ofParameter<int>>() = 9;
    EXPECT_EQ(first.get(), 9);
}

TEST(ParameterPool, KeepsNamesInByteOrderWithTheirTypes) {
    ParameterPool pool;
    pool.getParameter<float>("fLearnRate");
    pool.getParameter<bool>("bVerticalMirror");
    pool.getParameter<int>("Zeta");
    std::vector<std::string> names;
    for (auto& [name, parameter] : pool.parameters)
        names.push_back(name);
    // 'Z' has a lower byte value than any lowercase letter, so "Zeta" sorts first.
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "bVerticalMirror", "fLearnRate"}));
    EXPECT_NE(dynamic_cast<ofParameter<bool>*>(pool.parameters.at("bVerticalMirror").get()), nullptr);
    EXPECT_NE(dynamic_cast<ofParameter<float>*>(pool.parameters.at("fLearnRate").get()), nullptr);
}

TEST(ParameterPool, AnotherTypeForAnExistingNameIsRefusedAndTheEntryStays) {
    ParameterPool pool;
    pool.getParameter<int>("threshold") = 20;
    EXPECT_THROW(pool.getParameter<float>("threshold"), std::invalid_argument);
    EXPECT_EQ(pool.getParameter<int>("threshold").get(), 20);
}

} // namespace
