/*
 * Turns one encoded page image into rows of either packed bits or gray bytes, and converts such
 * rows from one form to the other. Decode takes the first frame WIC finds, keeps a black-and-white
 * frame as bits, has anything else made 8-bit gray, and records the size, stride and bilevel flag
 * beside the rows. ThresholdPage and ExpandPage go by that flag and return at once when the page
 * already has the wanted form. The WIC factory is created by the first Decode that needs it and
 * lives until the decoder is destroyed.
 */
#include "page_decode.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>

#include "com_ptr.h"

namespace escl {
namespace {

std::string Hr(const char* what, HRESULT hr) {
    char text[96];
    snprintf(text, sizeof text, "%s (0x%08lX)", what, static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

// COM in whichever model the thread already has: a thread in another one keeps it.
PageDecoder::PageDecoder() : com_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

// The factory is released before COM is shut down, since its code may be unloaded after that. Only
// a successful CoInitializeEx needs balancing, and S_FALSE counts as one.
PageDecoder::~PageDecoder() {
    if (factory_) factory_->Release();
    if (SUCCEEDED(com_)) CoUninitialize();
}

// Every failure leaves the page with zero width and height and empty rows.
bool PageDecoder::Decode(const uint8_t* data, size_t size, size_t maxBytes, DecodedPage* page, std::string* why) {
    // The rows' memory stays: a run's pages are alike, and reusing it spares the page faults.
    PageBuffer rows;
    rows.swap(page->rows);
    *page = DecodedPage{};
    // clear() drops the old bytes but keeps the capacity, so a page of the same size needs no new
    // allocation.
    rows.clear();
    page->rows.swap(rows);
    HRESULT hr = S_OK;
    if (!factory_ && FAILED(hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory_)))) {
        factory_ = nullptr;
        *why = Hr("the platform's imaging component cannot be started", hr);
        return false;
    }
    ComPtr<IWICImagingFactory> factory;
    factory.p = factory_;
    factory_->AddRef();
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // The stream reads straight from `data` without copying it and decoding happens on demand, so
    // the caller's bytes must stay valid until CopyPixels returns.
    if (FAILED(hr = factory.p->CreateStream(&stream.p)) ||
        FAILED(hr = stream.p->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) ||
        FAILED(hr = factory.p->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                        &decoder.p)) ||
        FAILED(hr = decoder.p->GetFrame(0, &frame.p))) {
        *why = Hr("the page is no image the platform can read", hr);
        return false;
    }
    UINT w = 0, h = 0;
    WICPixelFormatGUID format;
    if (FAILED(hr = frame.p->GetSize(&w, &h)) || FAILED(hr = frame.p->GetPixelFormat(&format)) || w == 0 || h == 0) {
        *why = Hr("the page's image has no size", hr);
        return false;
    }
    bool bits = IsEqualGUID(format, GUID_WICPixelFormatBlackWhite) != 0;
    // Bits are rounded up to whole bytes: 2481 pixels give (2481 + 7) / 8 = 311 bytes a row. In 64
    // bits neither the rounding nor stride * h can overflow.
    uint64_t stride = bits ? (static_cast<uint64_t>(w) + 7) / 8 : w;
    if (stride * h > maxBytes || stride > 0x7fffffff) {
        *why = "the page (" + std::to_string(w) + " x " + std::to_string(h) +
               " pixels) is larger than the driver can hold: choose a lower resolution or a smaller area";
        return false;
    }
    ComPtr<IWICBitmapSource> gray;
    IWICBitmapSource* source = frame.p;
    if (!bits && !IsEqualGUID(format, GUID_WICPixelFormat8bppGray)) {
        // Colour, 16-bit or palette pages: WIC makes them gray (it cannot do that from 1 bit, hence the case above).
        if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat8bppGray, frame.p, &gray.p))) {
            *why = Hr("the page's pixel format cannot be made gray", hr);
            return false;
        }
        source = gray.p;
    }
    // The new bytes hold no defined values until CopyPixels fills them.
    page->rows.resize(static_cast<size_t>(stride) * h);
    if (FAILED(hr = source->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(page->rows.size()),
                                       page->rows.data()))) {
        *why = Hr("the page's pixels could not be read", hr);
        page->rows.clear();
        return false;
    }
    page->width = w;
    page->height = h;
    page->stride = static_cast<uint32_t>(stride);
    page->bilevel = bits;
    if (bits) {
        // WIC's BlackWhite sets a bit for white; the coder takes 1 for black.
        for (uint8_t& b : page->rows) b = static_cast<uint8_t>(~b);
    }
    return true;
}

void ThresholdPage(DecodedPage* page, int32_t threshold) {
    if (page->bilevel) return;
    uint32_t stride = (page->width + 7) / 8;
    // The explicit 0 makes the allocator write each byte, unlike the plain resize in Decode. It is
    // needed because the loop only sets black bits and leaves white ones alone.
    PageBuffer out(static_cast<size_t>(stride) * page->height, 0);
    for (uint32_t y = 0; y < page->height; ++y) {
        const uint8_t* in = page->rows.data() + static_cast<size_t>(y) * page->stride;
        uint8_t* line = out.data() + static_cast<size_t>(y) * stride;
        // Pixel 10 lands in byte 10 >> 3 = 1 under mask 0x80 >> 2 = 0x20. With a threshold of 128,
        // a value of 127 turns black and 128 stays white.
        for (uint32_t x = 0; x < page->width; ++x)
            if (in[x] < threshold) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    page->rows.swap(out);
    page->stride = stride;
    page->bilevel = true;
}

void ExpandPage(DecodedPage* page) {
    if (!page->bilevel) return;
    // No zeroing is needed here, as the loop writes every byte.
    PageBuffer out(static_cast<size_t>(page->width) * page->height);
    for (uint32_t y = 0; y < page->height; ++y) {
        const uint8_t* in = page->rows.data() + static_cast<size_t>(y) * page->stride;
        uint8_t* line = out.data() + static_cast<size_t>(y) * page->width;
        for (uint32_t x = 0; x < page->width; ++x) line[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
    page->rows.swap(out);
    page->stride = page->width;
    page->bilevel = false;
}

}  // namespace escl
