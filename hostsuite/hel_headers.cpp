// HEL_: the host's page header library. A header lists the pages (directories) of a
// little-endian TIFF file in chain order; each page's PageInfo carries at byte 128 the
// position of its next-IFD link, which an append rewrites.
#include "host_control.h"
#include "host_suite.h"
#include "imaging_objects.h"
#include "suite_shared.h"

using hostsuite::CheckedObject;
using hostsuite::LayerProperty;
using hostsuite::PageHeader;

namespace {

// Releases the pages chained behind the head, leaving the head itself.
void FreeChainedPages(PageHeader* head) {
    PageHeader* page = head->Next;
    head->Next = nullptr;
    while (page) {
        PageHeader* next = page->Next;
        page->Magic = hostsuite::kDeadMagic;
        hostsuite::FreeObject(page);
        HST_NoteImagingObject(-1);
        page = next;
    }
}

PageHeader* HeadOf(void* header) {
    PageHeader* head = CheckedObject<PageHeader>(header, hostsuite::kHeaderMagic);
    return head && head->IsHead ? head : nullptr;
}

}  // namespace

extern "C" {

void* WINAPI HEL_AllocateHeader(void) {
    auto* head = static_cast<PageHeader*>(hostsuite::AllocObject(sizeof(PageHeader)));
    if (!head) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    head->Magic = hostsuite::kHeaderMagic;
    head->IsHead = 1;
    HST_NoteImagingObject(1);
    return head;
}

// Reads the pages of the open file (a handle from FLR_OpenFile) into the header: the
// first page in the head, the others chained behind it. 0 done; -1 when the file is no
// TIFF this host reads or holds no page (the header then lists nothing).
int WINAPI HEL_ReadHeader(void* header, int32_t file) {
    PageHeader* head = HeadOf(header);
    if (!head) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    HST_NoteHeaderRead();
    FreeChainedPages(head);
    head->Info = hostsuite::PageInfo{};
    hostsuite::TiffChain chain;
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
    if (!hostsuite::ReadTiffChain(handle, &chain)) return -1;
    if (chain.Count == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    head->Info = chain.Pages[0];
    PageHeader* tail = head;
    for (uint32_t i = 1; i < chain.Count; ++i) {
        auto* page = static_cast<PageHeader*>(hostsuite::AllocObject(sizeof(PageHeader)));
        if (!page) {
            FreeChainedPages(head);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return -1;
        }
        page->Magic = hostsuite::kHeaderMagic;
        page->Info = chain.Pages[i];
        HST_NoteImagingObject(1);
        tail->Next = page;
        tail = page;
    }
    return 0;
}

// The page after this one; after the last, what the host program chose
// (HST_SetNoMorePages): null, the last page again, or -1.
void* WINAPI HEL_QueryNext(void* header) {
    PageHeader* page = CheckedObject<PageHeader>(header, hostsuite::kHeaderMagic);
    if (!page) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (page->Next) return page->Next;
    switch (HST_NoMorePages()) {
        case HST_NoMoreRepeat: return page;
        case HST_NoMoreMinusOne: return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
        default: return nullptr;
    }
}

// The writable PageInfo of a page header or of a layer's property 0x7a; null for
// anything else.
void* WINAPI HEL_QueryUsefulInfo(void* data) {
    if (PageHeader* page = CheckedObject<PageHeader>(data, hostsuite::kHeaderMagic)) return &page->Info;
    if (LayerProperty* property = CheckedObject<LayerProperty>(data, hostsuite::kPropertyMagic)) return property->Info;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Frees a header from HEL_AllocateHeader with every page read into it. 0 done; -1
// for anything else (a chained page, a freed header), which is left alone.
int WINAPI HEL_FreeHeader(void* header) {
    PageHeader* head = HeadOf(header);
    if (!head) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    FreeChainedPages(head);
    head->Magic = hostsuite::kDeadMagic;
    hostsuite::FreeObject(head);
    HST_NoteImagingObject(-1);
    return 0;
}

}  // extern "C"
