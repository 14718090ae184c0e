/*
 * Converts the finished scan in place under its target name, and does nothing for a null result,
 * an empty name or a missing target.
 */
#include "hand_over.h"

#include "imgserv/external_save.h"
#include "support/file_ops.h"

void HandOverDocument(const ScanResult* result) {
    if (!result || !result->TempFileName[0] || !result->TargetFileName[0]) return;
    if (PathExists(result->TargetFileName))
        ConvertToExternalFormat(result->TargetFileName, result->RasterFormat, result->Rotation,
                                static_cast<int32_t>(result->Mirror), static_cast<int32_t>(result->Invert));
}
