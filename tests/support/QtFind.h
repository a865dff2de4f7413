#pragma once
// A window's control by its object name, as the tests reach what the user sees.
#include <gtest/gtest.h>

#include <QWidget>

// The child of root named name; a failure of the test when there is none.
template <typename T>
T* Find(QWidget& root, const char* name) {
    T* child = root.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}
