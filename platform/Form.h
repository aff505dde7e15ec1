#pragma once

#include "core/Graphics.h"
#include "platform/Call.h"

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
    friend class Runtime;
    template <typename Record, typename T> Status read(T value, T& out);

    Runtime* runtime_ = nullptr;
    const FormDescription* description_ = nullptr;
    std::unique_ptr<WindowPeer> peer_;
};

} // namespace lc
