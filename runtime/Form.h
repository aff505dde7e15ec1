#pragma once

#include "core/Graphics.h"
#include "runtime/Call.h"

#include <memory>

namespace lc {

struct FormDescription;
class Runtime;
class WindowPeer;

// The base of every window class. Its operations are the calls into the window;
// each reports a status that the caller tests.
class Form : public Graphics {
public:
    ~Form() override;

    // Loads the window if it is not loaded yet (its Load runs inside this call),
    // then makes it visible, modeless and without an owner. Does not wait.
    Status Show();
    Status ScaleWidth(float& out);
    Status ScaleHeight(float& out);
    Status BackColor(Color& out) override;
    Status Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color) override;
    Status Circle(std::int32_t flags, float x, float y, float radius, Color color) override;

    // What only the run time does to a window object; the key is its alone to make.
    class RuntimeKey {
        friend class Runtime;
        RuntimeKey() = default;
    };
    void attach(RuntimeKey, Runtime& runtime, const FormDescription& description);
    void setPeer(RuntimeKey, std::unique_ptr<WindowPeer> peer);
    WindowPeer* peer(RuntimeKey) const { return peer_.get(); }

    const FormDescription& description() const { return *description_; }
    const char* name() const;
    bool loaded() const { return peer_ != nullptr; }

protected:
    Form();
    Runtime& runtime() { return *runtime_; }
    // Hands the record of a call into this window to the run time, which logs it
    // and may fail it; the operation acts only on Ok. Every operation of a derived
    // class starts with it too.
    Status admitCall(const CallArgs& call);

private:
    template <typename Record, typename T> Status read(T value, T& out);

    Runtime* runtime_ = nullptr;
    const FormDescription* description_ = nullptr;
    std::unique_ptr<WindowPeer> peer_;
};

} // namespace lc
