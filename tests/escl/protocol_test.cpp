// What the driver reads from and writes to a device, in process: the XML
// matched by local name whatever the prefixes, a Location resolved on the
// device, the format and resolution chosen from what it offers.
#include <gtest/gtest.h>

#include <string>

#include "escl_protocol.h"
#include "escl_settings.h"
#include "http_client.h"
#include "xml_tree.h"

namespace escltest {
namespace {

bool Parse(const std::string& text, escl::XmlElement* root, std::string* why) {
    return escl::ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size(), root, why);
}

// One capabilities document, written with the namespaces bound to prefixes P and Q.
std::string Capabilities(const std::string& scan, const std::string& pwg) {
    auto s = [&](const std::string& name) { return scan.empty() ? name : scan + ":" + name; };
    auto p = [&](const std::string& name) { return pwg.empty() ? name : pwg + ":" + name; };
    auto el = [](const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; };
    std::string input = el(s("MaxWidth"), "2550") + el(s("MaxHeight"), "3508") +
                        el(s("SettingProfiles"),
                           el(s("SettingProfile"),
                              el(s("ColorModes"), el(s("ColorMode"), "Grayscale8") + el(s("ColorMode"), "RGB24")) +
                                  el(s("DocumentFormats"), el(p("DocumentFormat"), "application/pdf") +
                                                               el(p("DocumentFormat"), "image/jpeg")) +
                                  el(s("SupportedResolutions"),
                                     el(s("DiscreteResolutions"),
                                        el(s("DiscreteResolution"), el(s("XResolution"), "150") + el(s("YResolution"), "150")) +
                                            el(s("DiscreteResolution"), el(s("XResolution"), "300") +
                                                                            el(s("YResolution"), "300"))))));
    std::string ns = std::string(" xmlns") + (scan.empty() ? "" : ":" + scan) +
                     "=\"http://schemas.hp.com/imaging/escl/2011/05/03\" xmlns" + (pwg.empty() ? "" : ":" + pwg) +
                     "=\"http://www.pwg.org/schemas/2010/12/sm\"";
    if (scan.empty() && pwg.empty()) ns = " xmlns=\"http://schemas.hp.com/imaging/escl/2011/05/03\"";
    return "<?xml version=\"1.0\"?><" + s("ScannerCapabilities") + ns + ">" + el(p("MakeAndModel"), "Maker Model 9") +
           el(s("Adf"), el(s("AdfSimplexInputCaps"), input) + el(s("AdfOptions"), el(s("AdfOption"), "Duplex"))) + "</" +
           s("ScannerCapabilities") + ">";
}

TEST(EsclProtocol, CapabilitiesReadTheSameWhateverThePrefixes) {
    const std::pair<const char*, const char*> prefixes[] = {{"scan", "pwg"}, {"s", "p"}, {"", ""}, {"e", "pwg"}};
    for (const auto& pr : prefixes) {
        SCOPED_TRACE(std::string(pr.first) + "/" + pr.second);
        escl::XmlElement root;
        std::string why;
        ASSERT_TRUE(Parse(Capabilities(pr.first, pr.second), &root, &why)) << why;
        escl::Capabilities caps;
        ASSERT_TRUE(escl::ParseCapabilities(root, &caps, &why)) << why;
        EXPECT_EQ(caps.makeAndModel, "Maker Model 9");
        EXPECT_FALSE(caps.platen.present);
        ASSERT_TRUE(caps.feeder.present);
        EXPECT_TRUE(caps.duplex.present);  // named by the AdfOption alone
        EXPECT_EQ(caps.feeder.maxWidth, 2550);
        EXPECT_EQ(caps.feeder.resolutions, (std::vector<int32_t>{150, 300}));
        EXPECT_EQ(escl::PickFormat(caps.feeder), "image/jpeg");
        EXPECT_EQ(escl::FormatList(caps.feeder), "application/pdf, image/jpeg");
        EXPECT_EQ(escl::PickResolution(caps.feeder, 200), 150);
        EXPECT_EQ(escl::PickResolution(caps.feeder, 600), 300);
        EXPECT_EQ(escl::InputFor(caps, kSourcePlaten), nullptr);
    }
}

TEST(EsclProtocol, BadXmlIsRefusedWithItsReason) {
    const char* const cases[] = {
        "<a><b></a>",                                                    // not well-formed
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>",  // DTDs are refused
        "",
        "<a/><b/>",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        escl::XmlElement root;
        std::string why;
        EXPECT_FALSE(Parse(c, &root, &why));
        EXPECT_FALSE(why.empty());
    }
    escl::XmlElement root;
    std::string why, deep;
    for (int i = 0; i < 100; ++i) deep += "<a>";
    EXPECT_FALSE(Parse(deep, &root, &why));
}

TEST(EsclProtocol, TheJobsSettingsReadBackAsWritten) {
    escl::JobRequest job;
    job.feeder = job.duplex = true;
    job.colorMode = "Grayscale8";
    job.format = "image/png";
    job.resolution = 150;
    job.width = 2480;
    job.height = 3508;
    escl::XmlElement root;
    std::string why;
    ASSERT_TRUE(Parse(escl::ScanSettingsXml(job), &root, &why)) << why;
    EXPECT_EQ(root.name, "ScanSettings");
    EXPECT_EQ(root.TextOf("InputSource"), "Feeder");
    EXPECT_EQ(root.TextOf("Duplex"), "true");
    EXPECT_EQ(root.TextOf("ColorMode"), "Grayscale8");
    EXPECT_EQ(root.TextOf("XResolution"), "150");
    EXPECT_EQ(root.TextOf("YResolution"), "150");
    EXPECT_EQ(root.TextOf("Width"), "2480");
    EXPECT_EQ(root.TextOf("Height"), "3508");
    EXPECT_EQ(root.TextOf("DocumentFormatExt"), "image/png");
    EXPECT_EQ(root.TextOf("ContentRegionUnits"), "escl:ThreeHundredthsOfInches");
}

TEST(EsclProtocol, ALocationIsAPathOnTheDevice) {
    const struct {
        const char* location;
        const char* path;
    } cases[] = {{"http://192.168.1.20:80/eSCL/ScanJobs/17", "/eSCL/ScanJobs/17"},
                 {"https://scanner.local/eSCL/ScanJobs/17/", "/eSCL/ScanJobs/17"},
                 {"/eSCL/ScanJobs/17", "/eSCL/ScanJobs/17"},
                 {"ScanJobs/17", "/eSCL/ScanJobs/17"},
                 {"17\r\n", "/eSCL/17"},
                 {"", ""},
                 {"/eSCL/../admin", ""},
                 {"/eSCL/ScanJobs/1?x", ""},
                 {"http://scanner.local", "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(escl::ResolveLocation(c.location, "/eSCL/ScanJobs"), c.path);
    }
}

TEST(EsclProtocol, OnlyAScannersUrlIsTaken) {
    const struct {
        const char* url;
        bool ok;
        const char* root;
    } cases[] = {{"http://127.0.0.1:8080/eSCL", true, "/eSCL"},
                 {"https://scanner.local/eSCL/", true, "/eSCL"},
                 {"ftp://127.0.0.1/eSCL", false, ""},
                 {"127.0.0.1/eSCL", false, ""},
                 {"", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        escl::HttpClient client;
        std::string why;
        EXPECT_EQ(client.Open(c.url, 1000, 1000, false, &why), c.ok) << why;
        if (c.ok) EXPECT_EQ(client.RootPath(), c.root);
        if (!c.ok) EXPECT_NE(why.find("is not a scanner's address"), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace escltest
