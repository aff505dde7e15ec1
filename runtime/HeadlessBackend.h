#pragma once

#include "runtime/Backend.h"
#include "surface/TwipMapping.h"

#include <QSizeF>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QImage;

namespace lc {

struct FormDescription;
class Surface;

// The run time without a display: each window reports a client size in twips
// chosen by the caller (fractions allowed), paints into an image with the same
// surface code as a real window, and every event and call is recorded in order.
class HeadlessBackend : public Backend {
public:
    using Entry = std::variant<Event, Call>;

    struct Options {
        // Client size per window class name; otherwise the designed size in whole pixels.
        std::map<std::string, QSizeF> clientTwips;
        TwipMapping mapping{15.0, 1.0};
        // A window's background where its description sets none.
        Color unsetBackColor = DefaultBackColor;
    };

    // No window's image is wider or taller: 64 MiB at most for a window, so
    // that a client size of any twips stays within memory; what lies beyond
    // is drawn nowhere.
    static constexpr int MaxImageSide = 4096;

    HeadlessBackend() : HeadlessBackend(Options{}) {}
    explicit HeadlessBackend(Options options);
    ~HeadlessBackend() override;

    // The client size a window reports when Options names none: its designed
    // size in whole pixels.
    static QSizeF designedClientTwips(const FormDescription& form, const TwipMapping& mapping);

    std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) override;
    void onCall(const Call& call) override;
    void onEvent(const Event& event) override;
    void reportError(const RuntimeError& error) override;

    // Sees each entry as it happens (the log keeps them too).
    void setListener(std::function<void(const Entry&)> listener);
    void setKeepLog(bool keep) { keepLog_ = keep; }

    const std::vector<Entry>& log() const { return log_; }
    std::vector<Call> calls() const;                      // calls alone, in order
    std::vector<Call> calls(std::string_view form) const; // one window's calls
    std::uint64_t callCount() const { return callCount_; }
    const std::optional<RuntimeError>& error() const { return error_; }
    void clearLog() { log_.clear(); }

    // A loaded window's state as the headless window system sees it.
    struct WindowView {
        bool visible = false;
        bool active = false;
        std::string focusedButton;
        const Surface* surface = nullptr;
    };
    std::optional<WindowView> window(std::string_view form) const;

private:
    class Window;
    void record(const Entry& entry);

    Options options_;
    std::vector<Entry> log_;
    bool keepLog_ = true;
    std::function<void(const Entry&)> listener_;
    std::uint64_t callCount_ = 0;
    std::optional<RuntimeError> error_;
    std::vector<Window*> windows_;
};

} // namespace lc
