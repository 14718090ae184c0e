#include "format_combos.h"

#include <cstdio>
#include <cstring>

#include "abi/raster_types.h"
#include "naming/format_settings.h"
#include "imgserv/format_names.h"
#include "settings/format_list.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/dialog_item.h"
#include "support/path_text.h"

int SelectFormatInCombo(HWND dialog, int combo, int32_t code) {
    HWND box = DialogItem(dialog, combo);
    int items = box ? static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < items; ++i) {
        LRESULT data = SendMessageA(box, CB_GETITEMDATA, i, 0);
        if (static_cast<int16_t>(LOWORD(data)) != static_cast<int16_t>(code)) continue;
        // Selecting the item shown already would only repaint the box.
        if (SendMessageA(box, CB_GETCURSEL, 0, 0) != i) SendMessageA(box, CB_SETCURSEL, i, 0);
        int n = 0;
        const RasterFormatEntry* list = GetRasterFormatList(&n);
        ScanSettings& s = Settings();
        for (int k = 0; list && k < n; ++k) {
            if (list[k].Code != code) continue;
            if (s.CurrentRasterType == kRasterBilevel) CopyText(s.BilevelSaveExt, list[k].Extension);
            else if (s.CurrentRasterType == kRasterGrayscale) CopyText(s.GrayscaleSaveExt, list[k].Extension);
            else break;
            CopyText(s.CurrentSaveExt, list[k].Extension);
            break;
        }
        return 1;
    }
    return 0;
}

int FillFormatCombo(HWND dialog, int combo) {
    int n = 0;
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    if (!list) return 0;
    HWND box = DialogItem(dialog, combo);
    ScanSettings& s = Settings();
    if (box) {
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < n; ++i) {
            if (list[i].RasterType != static_cast<uint32_t>(s.CurrentRasterType)) continue;
            LRESULT item = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].Name));
            if (item >= 0) SendMessageA(box, CB_SETITEMDATA, item, static_cast<LPARAM>(list[i].Code));
        }
    }
    if (const char* name = InitialParameterText(kInitFormatName)) {
        int32_t code = FormatCodeOfName(name);
        if (code) {
            s.CurrentRasterFormat = code;
            SetRasterFormat(code);
        }
    }
    return SelectFormatInCombo(dialog, combo, s.CurrentRasterFormat);
}

int SelectedFormatIndex(HWND dialog, int combo, int* position) {
    HWND box = DialogItem(dialog, combo);
    if (!box) return 0;
    LRESULT sel = SendMessageA(box, CB_GETCURSEL, 0, 0);
    if (sel < 0 || SendMessageA(box, CB_GETLBTEXTLEN, sel, 0) >= 257) return 0;
    char text[257] = "";
    if (SendMessageA(box, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text)) < 0) return 0;
    int n = 0;
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    for (int i = 0; list && i < n; ++i) {
        if (strcmp(list[i].Name, text) == 0) {
            *position = i;
            return 1;
        }
    }
    return 0;
}

int OnFormatSelected(HWND dialog, int combo, int edit) {
    int position = 0;
    if (!SelectedFormatIndex(dialog, combo, &position)) return 0;
    int n = 0;
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    if (!list || position >= n) return 0;
    const RasterFormatEntry& entry = list[position];
    if (HWND field = DialogItem(dialog, edit)) {
        char text[kPathBytes] = "";
        GetWindowTextA(field, text, 130);
        *ExtensionOf(text) = '\0';
        char extension[8];
        snprintf(extension, sizeof extension, ".%s", entry.Extension);
        AppendText(text, extension);
        SetWindowTextA(field, text);
    }
    SetRasterFormat(entry.Code);
    return SetSaveExtension(entry.Extension);
}

void ApplySelectedFormat(HWND dialog, int combo) {
    int position = 0;
    if (!SelectedFormatIndex(dialog, combo, &position)) return;
    int n = 0;
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    if (list && position < n) SetRasterFormat(list[position].Code);
}
