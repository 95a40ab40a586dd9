// What every test program parses besides the tree's common headers: GoogleTest and Qt's test and
// widget modules (the test harness links them all). Compiled once for the tests.
#pragma once
#include "cmake/pch.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
