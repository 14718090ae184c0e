// The module in the sample host, as an operator feels it: scanhost with the scan
// dialog open scans batches from the virtual scanner through timedscan.dll, and
// the plain program (plain_host) makes the same driver calls in the same folder,
// round after round. From the driver's records, a page's own time in each
// program is the time between two page requests less the driver's time.
//   host_bench batch FOLDER PAGES ROUNDS      one document a page, at the folder's size
//   host_bench multipage FOLDER PAGES ROUNDS  one document of PAGES pages a round
//   host_bench trace FOLDER PAGES [KIND]      nothing timed: one batch of scanhost, or
//                                             KIND plain: of plain_host, multipage: one
//                                             document of PAGES pages, kept: the pages stay
// FOLDER is the save folder; only the pages a run wrote leave it again.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {
std::string g_work;  // INI files, the script, logs and driver records

struct Records {
    std::vector<double> wall, driver;  // at each page request, then at the end
    std::vector<unsigned long> bytes;  // each page delivered
    int calls[32] = {};
};

bool ReadRecords(const std::string& file, Records* r) {
    FILE* f = fopen(file.c_str(), "r");
    if (!f) return false;
    char kind;
    char line[128];
    while (fgets(line, sizeof line, f)) {
        double a = 0, b = 0;
        if (sscanf(line, "%c %lf %lf", &kind, &a, &b) < 2) continue;
        if (kind == 'R') {
            r->wall.push_back(a);
            r->driver.push_back(b);
        } else if (kind == 'B') {
            r->bytes.push_back(static_cast<unsigned long>(a));
        } else if (kind == 'N' && a >= 0 && a < 32) {
            r->calls[static_cast<int>(a)] += static_cast<int>(b);
        }
    }
    fclose(f);
    return true;
}

// Page i lies between request i and request i + 1; the last request found the feeder empty.
struct Pages {
    std::vector<double> own, whole;
};
Pages Split(const Records& r) {
    Pages p;
    for (size_t i = 0; i + 1 < r.wall.size(); ++i) {
        double whole = r.wall[i + 1] - r.wall[i];
        p.whole.push_back(whole);
        p.own.push_back(whole - (r.driver[i + 1] - r.driver[i]));
    }
    return p;
}

// MIVORA_BENCH_PAGES names a file that gets each page's own and whole time, for a
// look at the spread behind a median.
void DumpPages(const char* who, const Pages& p) {
    const char* file = getenv("MIVORA_BENCH_PAGES");
    if (!file || !*file) return;
    FILE* f = fopen(file, "a");
    if (!f) return;
    for (size_t i = 0; i < p.own.size(); ++i) fprintf(f, "%s %zu %.3f %.3f\n", who, i, 1000 * p.own[i], 1000 * p.whole[i]);
    fclose(f);
}

std::vector<double> Range(const std::vector<double>& v, size_t from, size_t to) {
    if (to > v.size()) to = v.size();
    if (from > to) from = to;
    return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
}

unsigned long FileSize(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &a) ? a.nFileSizeLow : 0;
}

void WriteText(const std::string& file, const std::string& text) {
    FILE* f = fopen(file.c_str(), "wb");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A fresh INI file for a run: the virtual scanner's test page, A4 300 dpi G4.
std::string WriteIni(const std::string& folder, int pages, bool multipage) {
    std::string ini = g_work + "\\host_bench.ini";
    WriteText(ini, "[Scan]\r\nScanDriver=timedscan.dll\r\nScannerType=VSCAN\r\nDialogTemplate=1\r\n"
                   "ImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nReview=OFF\r\n"
                   "SavePath=" + folder + "\\\r\nFileName=SCAN0000\r\nAutoName=ON\r\nFileTemplate=SCAN####\r\n"
                   "BatchScan=" + (multipage ? "OFF" : "ON") + "\r\nMultipage=" + (multipage ? "ON" : "OFF") +
                   "\r\n\r\n[VirtualScanner]\r\nScanner=1\r\nSource=TestPage\r\nTestPages=" +
                   std::to_string(pages) + "\r\nPageSize=A4\r\nResolution=300\r\nColor=Bilevel\r\nDelivery=Memory\r\n");
    return ini;
}

// Runs a program of this folder to its end, its output into log; its exit code, or -1.
int RunProgram(const std::string& commandLine, const std::string& log) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    if (!started) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// One program's run with the driver's records; false (said on stderr) when it failed.
bool Run(const char* what, const std::string& commandLine, Records* r) {
    std::string times = g_work + "\\driver_times.txt", log = g_work + "\\" + what + ".log";
    DeleteFileA(times.c_str());
    SetEnvironmentVariableA("MIVORA_DRIVER_TIMES", times.c_str());
    int code = RunProgram(commandLine, log);
    SetEnvironmentVariableA("MIVORA_DRIVER_TIMES", nullptr);
    if (code != 0 || !ReadRecords(times, r) || r->wall.size() < 2) {
        fprintf(stderr, "%s failed (exit code %d, %zu page requests); its output is in %s\n", what, code,
                r->wall.size(), log.c_str());
        return false;
    }
    return true;
}

bool RunScanhost(const std::string& folder, int pages, bool multipage, Records* r) {
    std::string ini = WriteIni(folder, pages, multipage), script = g_work + "\\host_bench.script";
    // The batch runs with the dialog in sight; "Out of Paper" is answered Cancel.
    WriteText(script, "open\nexpect-window\nanswer 2\nclick 10000\nwait-idle\nclose\nexpect-closed\n");
    std::string line = "scanhost.exe --ini \"" + ini + "\" --driver timedscan.dll --script \"" + script +
                       "\" --timeout " + std::to_string(60 + pages / 5);
    return Run("scanhost", line, r);
}

bool RunPlain(const std::string& folder, int pages, unsigned long header, Records* r) {
    std::string ini = WriteIni(folder, pages, false);
    return Run("plain_host", "plain_host.exe \"" + ini + "\" \"" + folder + "\" " + std::to_string(header), r);
}

struct Spread {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    std::string Text(double scale = 1000, const char* unit = " ms") const {
        char t[96];
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        if (s.empty()) return "-";
        if (s.size() == 1) snprintf(t, sizeof t, "%.2f%s", scale * s[0], unit);
        else snprintf(t, sizeof t, "%.2f%s (%.2f to %.2f)", scale * Median(s), unit, scale * s.front(), scale * s.back());
        return t;
    }
    double Mid() const { return Median(v); }
};

// The first pages warm up caches in both programs.
constexpr size_t kWarmPages = 3;

int Batches(const std::string& folder, int pages, int rounds) {
    size_t files = CountFiles(folder);
    Spread module, plain, diff, moduleWhole, plainWhole, ratio;
    unsigned long header = 0, moduleSize = 0, plainSize = 0;
    int moduleCalls[32] = {}, plainCalls[32] = {};
    size_t modulePages = 0, plainPages = 0;
    for (int round = 0; round < rounds; ++round) {
        Records m, p;
        if (!RunScanhost(folder, pages, false, &m)) return 1;
        if (!header && !m.bytes.empty()) {
            moduleSize = FileSize(folder + "\\SCAN0001.TIF");
            header = moduleSize > m.bytes[0] ? moduleSize - m.bytes[0] : 0;
        }
        RemoveFiles(folder, "SCAN*.TIF");
        if (!RunPlain(folder, pages, header, &p)) return 1;
        if (!plainSize) plainSize = FileSize(folder + "\\PLN00001.TIF");
        RemoveFiles(folder, "PLN*.TIF");
        Pages mp = Split(m), pp = Split(p);
        DumpPages("module", mp);
        DumpPages("plain", pp);
        double mo = Median(Range(mp.own, kWarmPages, mp.own.size())), po = Median(Range(pp.own, kWarmPages, pp.own.size()));
        double mw = Median(Range(mp.whole, kWarmPages, mp.whole.size())), pw = Median(Range(pp.whole, kWarmPages, pp.whole.size()));
        module.Add(mo);
        plain.Add(po);
        diff.Add(mo - po);
        moduleWhole.Add(mw);
        plainWhole.Add(pw);
        ratio.Add(mw / pw);
        for (int i = 0; i < 32; ++i) moduleCalls[i] += m.calls[i], plainCalls[i] += p.calls[i];
        modulePages += mp.own.size();
        plainPages += pp.own.size();
    }
    printf("scanhost, %zu files in the folder, %d rounds of %d pages beside plain_host (files of %lu and %lu bytes): "
           "module %s a page, plain create+write %s\n", files, rounds, pages, moduleSize, plainSize,
           module.Text().c_str(), plain.Text().c_str());
    printf("scanhost, %zu files in the folder: module - plain %s (goal <= 1.0 ms)%s\n", files, diff.Text().c_str(),
           diff.Mid() <= 0.001 ? "" : " NOT MET");
    printf("scanhost, %zu files in the folder: end to end %s a page, plain_host %s, ratio %s\n", files,
           moduleWhole.Text().c_str(), plainWhole.Text().c_str(), ratio.Text(1, "").c_str());
    // The page entries (18, 20, 11) once a page in both; the rest is the dialog's.
    std::string calls;
    for (int i = 9; i <= 26; ++i) {
        if (!moduleCalls[i] && !plainCalls[i]) continue;
        char t[64];
        snprintf(t, sizeof t, " %d: %.2f/%.2f", i, static_cast<double>(moduleCalls[i]) / modulePages,
                 static_cast<double>(plainCalls[i]) / plainPages);
        calls += t;
    }
    printf("scanhost, %zu files in the folder: driver calls a page (ordinal: scanhost/plain)%s\n", files, calls.c_str());
    return 0;
}

int Multipage(const std::string& folder, int pages, int rounds) {
    size_t part = static_cast<size_t>(pages) / 6;
    Spread first, last, ratio;
    for (int round = 0; round < rounds; ++round) {
        Records m;
        if (!RunScanhost(folder, pages, true, &m)) return 1;
        Pages mp = Split(m);
        if (mp.own.size() != static_cast<size_t>(pages)) {
            fprintf(stderr, "multipage: %zu pages scanned of %d\n", mp.own.size(), pages);
            return 1;
        }
        double a = Median(Range(mp.own, 0, part)), b = Median(Range(mp.own, mp.own.size() - part, mp.own.size()));
        first.Add(a);
        last.Add(b);
        ratio.Add(b / a);
        // The last round's document stays for a look at it.
        if (round + 1 < rounds) RemoveFiles(folder, "SCAN*.TIF");
    }
    printf("scanhost, multipage document of %d pages, %d rounds: module %s a page for pages 1 to %zu, %s for pages "
           "%zu to %d\n", pages, rounds, first.Text().c_str(), part, last.Text().c_str(), pages - part + 1, pages);
    printf("scanhost, multipage document of %d pages: last / first %s (goal <= 1.1)%s\n", pages,
           ratio.Text(1, "").c_str(), ratio.Mid() <= 1.1 ? "" : " NOT MET");
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fputs("usage: host_bench batch|multipage|trace FOLDER PAGES [ROUNDS]\n", stderr);
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    g_work = std::string(temp) + "host_bench";
    CreateDirectoryA(g_work.c_str(), nullptr);
    std::string folder = argv[2];
    int pages = atoi(argv[3]), rounds = argc > 4 && isdigit(static_cast<unsigned char>(argv[4][0])) ? atoi(argv[4]) : 3;
    if (pages < static_cast<int>(kWarmPages) + 2 || rounds < 1) {
        fputs("host_bench: too few pages or rounds\n", stderr);
        return 2;
    }
    if (strcmp(argv[1], "batch") == 0) return Batches(folder, pages, rounds);
    if (strcmp(argv[1], "multipage") == 0) return Multipage(folder, pages, rounds);
    if (strcmp(argv[1], "trace") == 0) {
        Records m;
        std::string kind = argc > 4 ? argv[4] : "";
        bool plain = kind == "plain";
        if (plain ? !RunPlain(folder, pages, 0, &m) : !RunScanhost(folder, pages, kind == "multipage", &m)) return 1;
        if (kind != "kept") RemoveFiles(folder, plain ? "PLN*.TIF" : "SCAN*.TIF");
        printf("trace run: %zu pages\n", Split(m).own.size());
        return 0;
    }
    fputs("host_bench: batch, multipage or trace\n", stderr);
    return 2;
}
