#pragma once

#include "app/Project.h"
#include "desktop/DesktopBackend.h"
#include "runtime/Runtime.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace lc::test {

// The real backend, with a look at each call before it acts.
class ProbingBackend : public DesktopBackend {
public:
    std::function<void(const Call&)> probe;
    void onCall(const Call& call) override;
};

// The program's two windows started in this process on real windows, Form1
// exposed and settled before the test draws; closed after it.
class RunningForms : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What the X server shows of Form1 now.
    QImage shot() const;

    ProbingBackend backend;
    Runtime runtime{Project(), backend};
    QWidget* form1 = nullptr;
};

} // namespace lc::test
