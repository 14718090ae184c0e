// Inside Mivora22: how MSG_LoadString hands out its texts.
#pragma once

// 0: copied into the caller's buffer; otherwise the host's own text is returned.
void SetOwnStringTexts(int own);
