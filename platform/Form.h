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
    // Passes a call of a derived class's own operation through the run time.
    Status enter(const CallArgs& args);

private:
    friend class Runtime;
    template <typename Record, typename T> Status read(T value, T& out);

    Runtime* runtime_ = nullptr;
    const FormDescription* description_ = nullptr;
    std::unique_ptr<WindowPeer> peer_;
};

} // namespace lc
