#pragma once

#include "app/Form1.h"
#include "app/Form2.h"
#include "runtime/HeadlessBackend.h"
#include "runtime/Runtime.h"

#include <QImage>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

namespace lc::test {

// The real project description started on the headless backend.
class HeadlessRun {
public:
    struct Options {
        std::optional<QSizeF> form1;
        std::optional<QSizeF> form2;
        std::optional<std::uint64_t> failAt;
        TwipMapping mapping{15.0, 1.0};
        Color unsetBackColor = DefaultBackColor; // where a window's description sets none
    };

    HeadlessRun() : HeadlessRun(Options{}) {}
    explicit HeadlessRun(const Options& options);

    bool started() const { return started_; }
    // Clicks a button; returns false if it is unknown.
    bool click(std::string_view form, std::string_view button);

    HeadlessBackend& backend() { return *backend_; }
    Runtime& runtime() { return *runtime_; }
    Form1& form1();
    Form2& form2();
    const QImage& image(std::string_view form) const;

    // The calls made since the last clearLog, one window's only.
    std::vector<Call> calls(std::string_view form) const { return backend_->calls(form); }
    void clearLog() { backend_->clearLog(); }

private:
    std::unique_ptr<HeadlessBackend> backend_;
    std::unique_ptr<Runtime> runtime_;
    bool started_ = false;
};

HeadlessBackend::Options optionsFor(const HeadlessRun::Options& options);

} // namespace lc::test
