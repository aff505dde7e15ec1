#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lc {

// Writes PolyFillRectangle requests for one drawable and GC at the end of a
// byte buffer, as they go on the wire (the client's byte order): open, add
// each rectangle, close. Rectangles beyond one request's length (the server's
// bound, and the 16-bit length field these requests are written with) go in
// another request; an empty rectangle adds nothing, and a batch of none
// writes no request at all.
class PolyFillWriter {
public:
    // maxRequestBytes: the server's bound on one request (xcb_get_maximum_request_length * 4).
    PolyFillWriter(std::uint32_t drawable, std::uint32_t gc, std::size_t maxRequestBytes);

    // Starts a batch at the end of out, which must outlive it until close.
    void open(std::vector<std::uint8_t>& out);
    void add(const QRect& r);
    // Ends the batch: the last request's length written. Returns how many
    // requests it wrote.
    int close();

private:
    void endRequest();

    std::uint32_t drawable_;
    std::uint32_t gc_;
    std::size_t perRequest_; // rectangles one request holds at most
    std::vector<std::uint8_t>* out_ = nullptr;
    std::size_t header_ = 0;    // where the open request begins in out_
    std::size_t inRequest_ = 0; // rectangles in it
    bool requestOpen_ = false;
    int requests_ = 0;
};

} // namespace lc
