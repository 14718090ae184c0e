/*
 * Reads fixture pages, has native tools code and decode TIFF strips, and reports the first byte in
 * which two rasters differ. Decoding and coding work alike: they queue one shell job per page in a
 * NativeBatch, run the batch once, then collect exit codes, error text and output files by page
 * number. Results keep the order of the input, and a failed page carries its reason in why. The
 * batch folder goes when the batch leaves scope, so outputs are read into memory before the
 * function returns.
 */
#include "bilevel_check.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "native_command.h"
#include "temp_files.h"
#include "vscan_library.h"

namespace vscantest {

namespace {

using testsupport::NativeResult;
using testsupport::RunNative;
using testsupport::ShellQuote;
using testsupport::UnixPathOf;

// ImageMagick's policy refuses wider images; libtiff decodes those.
constexpr uint32_t kWidestForImageMagick = 16000;

// Low byte first, as the "II" mark at the start of the file announces: 0x0103 becomes 03 01.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// One IFD with the tags a bilevel reader needs, then the strip.
std::string BilevelTiff(uint32_t width, uint32_t height, uint16_t compression, const std::vector<uint8_t>& strip) {
    // The tags must stay in ascending order, which TIFF requires of a directory.
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    } const tags[] = {{256, 4, width},       {257, 4, height}, {258, 3, 1},
                      {259, 3, compression}, {262, 3, 0},      {273, 4, 0},
                      {278, 4, height},      {279, 4, static_cast<uint32_t>(strip.size())},
                      {293, 4, 0}};  // T6Options, last: only Group 4 data has it
    // Leaving out the last entry drops T6Options for uncompressed data.
    const uint16_t entries = compression == 4 ? 9 : 8;
    // Where the strip starts: header, entry count, 12 bytes an entry and the link to the next
    // directory. Nine entries give 122, eight give 110.
    const uint32_t data = 8 + 2 + 12u * entries + 4;
    std::string s = "II";
    Put16(s, 42);
    Put32(s, 8);
    Put16(s, entries);
    for (uint16_t i = 0; i < entries; ++i) {
        const Entry& e = tags[i];
        Put16(s, e.tag);
        Put16(s, e.type);
        Put32(s, 1);
        if (e.type == 3) {
            // A type 3 value takes the first two bytes of the four-byte value field; the zeros
            // fill the rest and keep each entry at 12 bytes.
            Put16(s, static_cast<uint16_t>(e.value));
            Put16(s, 0);
        } else {
            // The table holds 0 for tag 273, because the strip's offset depends on the number of
            // entries and is put in here.
            Put32(s, e.tag == 273 ? data : e.value);
        }
    }
    // A zero link ends the chain of directories.
    Put32(s, 0);
    s.append(strip.begin(), strip.end());
    // ImageMagick takes a file shorter than about 2/5 of one unpacked line for
    // a truncated one; zeros after the strip are ignored by every reader.
    const size_t line = (width + 7) / 8;
    // A blank page 16000 wide has lines of 2000 bytes but may code to very few, so its file is
    // filled up to 2000.
    if (s.size() < line) s.append(line - s.size(), '\0');
    return s;
}

// The raster of a P4 file; false when the header is not "P4 w h".
bool ParseP4(const std::string& b, uint32_t width, uint32_t height, std::vector<uint8_t>* bits, std::string* why) {
    size_t at = 0;
    // Skips blanks and '#' comment lines, then takes the text up to the next blank. It moves the
    // shared position, so after the third call that stands on the blank behind the height.
    auto token = [&]() {
        for (;;) {
            while (at < b.size() && isspace(static_cast<unsigned char>(b[at]))) ++at;
            if (at < b.size() && b[at] == '#') {
                while (at < b.size() && b[at] != '\n') ++at;
                continue;
            }
            break;
        }
        size_t start = at;
        while (at < b.size() && !isspace(static_cast<unsigned char>(b[at]))) ++at;
        return b.substr(start, at - start);
    };
    std::string magic = token(), w = token(), h = token();
    if (magic != "P4" || w != std::to_string(width) || h != std::to_string(height)) {
        *why = "decoded as " + magic + " " + w + " x " + h;
        return false;
    }
    ++at;  // the one blank before the raster
    // Each row is filled up to whole bytes: 10 pixels take 2.
    const size_t size = static_cast<size_t>((width + 7) / 8) * height;
    // The position can lie one past the end when nothing follows the height; the min in the
    // message keeps the subtraction from wrapping around.
    if (b.size() < at + size) {
        *why = "decoded raster short: " + std::to_string(b.size() - std::min(at, b.size())) + " bytes";
        return false;
    }
    bits->assign(b.begin() + at, b.begin() + at + size);
    return true;
}

std::string Hex(uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

std::string Describe(const char* what, const NativeResult& r) {
    return std::string(what) + ": " + (r.ran ? "exit " + std::to_string(r.exitCode) + " " + r.err : r.why);
}

// One native step of a batch: its exit code and standard error, as its job left them.
struct StepResult {
    // Stays false, with an exit code of -1, when the step left no .rc file.
    bool ran = false;
    int exitCode = -1;
    std::string err;
    // Text on standard error counts as a failure even with exit code 0, so a tool's warnings are
    // not passed over.
    bool Silent() const { return ran && exitCode == 0 && err.empty(); }
    std::string Describe(const char* what) const {
        return std::string(what) + ": " + (ran ? "exit " + std::to_string(exitCode) + " " + err : "did not run");
    }
};

// Shell lines that run `command` as step `name`: NAME.err and then NAME.rc.
std::string Step(const std::string& name, const std::string& command) {
    // The semicolon lets echo run after a failing command too, and echo must come directly after
    // it for $? to be that command's code. A job thus ends with the code of echo, and a failing
    // tool does not make the whole batch fail.
    return command + " 2>" + name + ".err; echo $? >" + name + ".rc\n";
}

// Jobs of native steps run by one shell in a fresh folder under `scratch`,
// as many at a time as there are processors: one start of a native shell
// from Wine instead of one a step.
class NativeBatch {
public:
    explicit NativeBatch(const std::string& scratch) {
        static unsigned counter;
        // The counter gives each batch of this process its own folder, so two batches under one
        // scratch folder do not mix their files.
        dir_ = scratch + "\\native" + std::to_string(++counter);
        if (!CreateDirectoryA(dir_.c_str(), nullptr)) why_ = "cannot create " + dir_;
    }
    ~NativeBatch() { testsupport::RemoveTree(dir_); }
    // The destructor removes the folder, so a copy would take it away from the batch still using
    // it.
    NativeBatch(const NativeBatch&) = delete;
    NativeBatch& operator=(const NativeBatch&) = delete;

    // A file of the batch folder, where the steps run.
    std::string File(const std::string& name) const { return dir_ + "\\" + name; }
    // Jobs may run at the same time and in any order, so a job must not need another's files; the
    // steps inside one job run in sequence.
    void Add(const std::string& steps) { jobs_.push_back(steps); }

    // False, with Why(), when the shell did not run them all.
    bool Run() {
        // A constructor cannot return a failure, so a folder that could not be made is reported
        // here.
        if (!why_.empty()) return false;
        for (size_t i = 0; i < jobs_.size(); ++i) {
            if (!testsupport::WriteTextFile(File("job" + std::to_string(i) + ".sh"), jobs_[i])) {
                why_ = "cannot write the jobs in " + dir_;
                return false;
            }
        }
        // A step that never ran leaves no .rc file behind and reads as not run.
        NativeResult r = RunNative("cd " + ShellQuote(UnixPathOf(dir_)) +
                                       " && ls job*.sh | xargs -P \"$(nproc)\" -n 1 sh",
                                   300000);
        // Catches a shell that did not start, timed out or could not run the jobs. The failure of
        // a single tool is found later, through Result.
        if (!r.ran || r.exitCode != 0) {
            why_ = Describe("native batch", r);
            return false;
        }
        return true;
    }
    const std::string& Why() const { return why_; }

    StepResult Result(const std::string& name) const {
        StepResult r;
        std::string rc;
        // A missing or empty .rc file returns the defaults, which read as "did not run".
        if (!testsupport::ReadWholeFile(File(name + ".rc"), &rc) || rc.empty()) return r;
        r.ran = true;
        // atoi stops at the newline that echo wrote after the number.
        r.exitCode = atoi(rc.c_str());
        testsupport::ReadWholeFile(File(name + ".err"), &r.err);
        return r;
    }

private:
    std::string dir_, why_;
    std::vector<std::string> jobs_;
};

}  // namespace

std::string FixturePagesFolder() { return testsupport::WindowsPathOf(VSCAN_FIXTURE_PAGES); }

std::vector<std::string> FixturePageNames() {
    std::vector<std::string> names;
    for (const char* pattern : {"\\*.pbm", "\\*.pgm"}) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((FixturePagesFolder() + pattern).c_str(), &found);
        // A pattern without matches is skipped, so a folder with pages of one kind only still
        // works.
        if (find == INVALID_HANDLE_VALUE) continue;
        do names.push_back(found.cFileName);
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    // FindNextFile promises no order, and the two patterns are listed one after the other; sorting
    // gives a fixed order that ignores case.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    return names;
}

bool ReadFixturePage(const std::string& name, Bilevel* page, std::string* why) {
    std::string b;
    if (!testsupport::ReadWholeFile(FixturePagesFolder() + "\\" + name, &b)) {
        *why = "cannot read " + name;
        return false;
    }
    // The fixtures are written as "P4\nw h\n" and "P5\nw h\n255\n".
    unsigned w = 0, h = 0, maxval = 0;
    // Receives the length of the header through %n, which sscanf does not count in its result;
    // hence the 3 and 2 compared below.
    int used = 0;
    bool gray = b.compare(0, 2, "P5") == 0;
    if (gray ? sscanf(b.c_str(), "P5 %u %u %u%n", &w, &h, &maxval, &used) != 3 || maxval != 255
             : sscanf(b.c_str(), "P4 %u %u%n", &w, &h, &used) != 2) {
        *why = name + ": not a P4 or 8-bit P5 file";
        return false;
    }
    page->Width = w;
    page->Height = h;
    // One blank follows the header. For "P4\n16 2\n" used is 7, so the raster starts at 8.
    const size_t at = static_cast<size_t>(used) + 1, stride = page->Stride();
    const size_t size = gray ? static_cast<size_t>(w) * h : stride * h;
    if (b.size() < at + size) {
        *why = name + ": truncated";
        return false;
    }
    if (!gray) {
        page->Bits.assign(b.begin() + at, b.begin() + at + size);
        return true;
    }
    // Starts all white, so the loop sets only the dark pixels. Gray values below 128 become 1
    // bits, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1 of its row.
    page->Bits.assign(stride * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (static_cast<uint8_t>(b[at + static_cast<size_t>(y) * w + x]) < 128)
                page->Bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return true;
}

std::string G4Tiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& g4) {
    return BilevelTiff(width, height, 4, g4);
}

std::vector<Decoded> DecodeNatively(const std::vector<DecodeJob>& jobs, const std::string& scratch) {
    std::vector<Decoded> decoded(jobs.size());
    NativeBatch batch(scratch);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const DecodeJob& job = jobs[i];
        const std::string tiff = ShellQuote(UnixPathOf(job.tiffPath)), n = std::to_string(i);
        // The listing is thrown away, while complaints about the data go to standard error, where
        // Silent finds them.
        std::string steps = Step(n + ".info", "tiffinfo -D " + tiff + " >/dev/null");
        // Both tools run under the same step name, so the collecting loop asks for one result
        // either way. The -r value of tiffcp is the full height, which keeps the output in one
        // strip.
        if (job.width <= kWidestForImageMagick)
            steps += Step(n + ".decode", "convert " + tiff + " pbm:" + n + ".pbm");
        else
            steps += Step(n + ".decode", "tiffcp -c none -r " + std::to_string(job.height) + " " + tiff + " " + n +
                                             ".plain.tif");
        batch.Add(steps);
    }
    if (!batch.Run()) {
        // Without a completed batch no page has a result, so all get the same reason.
        for (Decoded& d : decoded) d.why = batch.Why();
        return decoded;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        const DecodeJob& job = jobs[i];
        Decoded& d = decoded[i];
        const std::string n = std::to_string(i);
        StepResult info = batch.Result(n + ".info"), decode = batch.Result(n + ".decode");
        // Comes before the decoder's result: a file that tiffinfo complains about fails even if
        // the decoder copes with it.
        if (!info.Silent()) {
            d.why = info.Describe("tiffinfo -D");
        } else if (job.width <= kWidestForImageMagick) {
            std::string pbm;
            if (!decode.Silent())
                d.why = decode.Describe("convert");
            else if (!testsupport::ReadWholeFile(batch.File(n + ".pbm"), &pbm))
                d.why = "convert wrote no file";
            else
                d.ok = ParseP4(pbm, job.width, job.height, &d.bits, &d.why);
        } else {
            TiffFile plain = ReadTiff(batch.File(n + ".plain.tif"));
            // A failed step is reported as such before its output file is judged, since that file
            // may then be missing or incomplete.
            if (!decode.Silent()) {
                d.why = decode.Describe("tiffcp -c none");
            } else if (!plain.ok || plain.tags[259] != 1 || plain.tags[262] != 0) {
                d.why = "tiffcp wrote no uncompressed min-is-white strip";
            } else {
                // In min-is-white data a set bit is black, as in P4, so both decoders deliver bits
                // of the same sense and nothing is inverted.
                d.bits = plain.strip;
                d.ok = true;
            }
        }
    }
    return decoded;
}

std::vector<Coded> LibtiffG4(const std::vector<const Bilevel*>& pages, const std::string& scratch) {
    std::vector<Coded> coded(pages.size());
    NativeBatch batch(scratch);
    for (size_t i = 0; i < pages.size(); ++i) {
        const Bilevel& page = *pages[i];
        const std::string n = std::to_string(i);
        if (!testsupport::WriteTextFile(batch.File(n + ".raw.tif"), BilevelTiff(page.Width, page.Height, 1, page.Bits))) {
            coded[i].why = "cannot write " + batch.File(n + ".raw.tif");
            return coded;
        }
        // Rows per strip equal to the page height puts the whole page into one Group 4 strip.
        batch.Add(Step(n + ".g4", "tiffcp -c g4 -r " + std::to_string(page.Height) + " " + n + ".raw.tif " + n +
                                      ".g4.tif"));
    }
    if (!batch.Run()) {
        for (Coded& c : coded) c.why = batch.Why();
        return coded;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string n = std::to_string(i);
        StepResult r = batch.Result(n + ".g4");
        TiffFile tiff = ReadTiff(batch.File(n + ".g4.tif"));
        // Looks at the exit code alone, so a warning does not reject the page here, unlike in
        // decoding. A step that never ran has -1 and fails as well.
        if (r.exitCode != 0 || !tiff.ok || tiff.tags[259] != 4) {
            coded[i].why = r.Describe("tiffcp -c g4");
        } else {
            coded[i].g4 = tiff.strip;
            coded[i].ok = true;
        }
    }
    return coded;
}

std::string FirstDifference(const Bilevel& want, const std::vector<uint8_t>& got) {
    // Equal sizes are settled first, so the loops below can index both rasters alike.
    if (got.size() != want.Bits.size())
        return std::to_string(got.size()) + " bytes, not " + std::to_string(want.Bits.size());
    const uint32_t stride = want.Stride();
    for (uint32_t y = 0; y < want.Height; ++y) {
        const size_t row = static_cast<size_t>(y) * stride;
        for (uint32_t i = 0; i < stride; ++i) {
            // Whole bytes are compared, including unused bits at the end of a row. With a stride
            // of 2, a difference at offset 7 reads as row 3 byte 1, with the found value before
            // the wanted one.
            if (got[row + i] != want.Bits[row + i])
                return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " + Hex(got[row + i]) +
                       ", not " + Hex(want.Bits[row + i]);
        }
    }
    // An empty text means the rasters are equal.
    return "";
}

}  // namespace vscantest
