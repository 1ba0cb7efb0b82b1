#pragma once
// One QApplication for a whole test program: made before the first test runs and gone
// before the program's statics are. A program registers it once, under its own name.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace zel::test {

class TQtApplicationEnvironment : public ::testing::Environment {
public:
    explicit TQtApplicationEnvironment(std::string programName) : name_(std::move(programName)) {}
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to these for its whole life.
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {name_.data(), nullptr};
    std::unique_ptr<QApplication> app_;
};

} // namespace zel::test
