// The executable's own resources, looked up by type, name and language as the program and
// the sound service look them up.
#include "vcl/Forms.h"
#include "vcl/IconResource.h"
#include "vcl/Resources.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

// Copies the resource into an array of its own. The length is passed explicitly because the data
// is binary and may contain zero bytes. Callers check the handle for null first.
QByteArray ResourceBytes(HRSRC res) {
    return QByteArray(static_cast<const char*>(LockResource(LoadResource(HInstance, res))),
                      SizeofResource(HInstance, res));
}

} // namespace

TEST(ModuleResources, ClipsAreWaveResourcesInRussianWithTheirExactBytes) {
    // Sizes in bytes, in clip order: CLIP1 is at index 0, hence the n - 1 below.
    const int sizes[] = {10054, 10054, 10470, 10678, 10678, 11302};
    for (int n = 1; n <= 6; ++n) {
        std::string name = "CLIP" + std::to_string(n);
        SCOPED_TRACE(name);
        // This call takes the type before the name, while FindResourceA takes the name before the
        // type; both are strings, so a swap would still compile.
        HRSRC res = FindResourceExA(HInstance, "WAVE", name.c_str(), LANG_RUSSIAN_RUSSIA);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(SizeofResource(HInstance, res), DWORD(sizes[n - 1]));
        QFile file(QString(CLIP_DIR "/%1.wav").arg(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Equal sizes alone would not show equal content, so the whole resource is compared with
        // the clip's file on disk.
        EXPECT_EQ(ResourceBytes(res), file.readAll());
        // Names compare without regard to case; the plain lookup takes any language.
        EXPECT_EQ(FindResourceA(HInstance, ("clip" + std::to_string(n)).c_str(), "wave"), res);
        // With an explicit language there is no falling back: a clip stored under another language
        // is not found.
        EXPECT_EQ(FindResourceExA(HInstance, "WAVE", name.c_str(), 0x0409), nullptr);
    }
}

TEST(ModuleResources, NamesCompareInAsciiWhateverTheLocale) {
    // Under Turkish case rules 'i' is no lower-case 'I'; the lookup must not follow them.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "tr_TR.UTF-8"), nullptr) << "install-deps makes it";
    const HRSRC upper = FindResourceA(HInstance, "CLIP1", "WAVE");
    const HRSRC lower = FindResourceA(HInstance, "clip1", "wave");
    const HRSRC mixed = FindResourceA(HInstance, "Clip1", "Wave");
    // The locale is put back before anything is asserted, since a failing ASSERT leaves the test
    // at once and would pass the Turkish rules on to later tests.
    std::setlocale(LC_CTYPE, before.c_str());
    // Checked first, because three failed lookups would also compare equal.
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(mixed, upper);
}

TEST(ModuleResources, FormDefinitionsAreDataResources) {
    for (const char* name : {"TFORM1", "TFORM2"}) {
        HRSRC res = FindResourceA(HInstance, name, RT_RCDATA);
        ASSERT_NE(res, nullptr) << name;
        // The definition is stored as readable text, so its opening words are enough to recognise
        // it.
        EXPECT_TRUE(ResourceBytes(res).startsWith("object Form")) << name;
        EXPECT_EQ(FindResourceA(HInstance, name, "WAVE"), nullptr) << "types are told apart";
    }
    EXPECT_EQ(vcl::ResourceOrigin(HInstance, FindResourceA(HInstance, "TFORM1", RT_RCDATA)),
              "forms/e.dfm");
}

TEST(ModuleResources, MissingResourcesAreNotFound) {
    // One past the last clip. The next two names are a shortened and a lengthened CLIP1, which a
    // lookup comparing only the beginning of names would wrongly match.
    EXPECT_EQ(FindResourceA(HInstance, "CLIP7", "WAVE"), nullptr);
    EXPECT_EQ(FindResourceA(HInstance, "CLIP", "WAVE"), nullptr);
    EXPECT_EQ(FindResourceA(HInstance, "CLIP10", "WAVE"), nullptr);
    // This is a number packed into a pointer, not a string, so the lookup has to tell the two
    // apart before it reads any characters.
    EXPECT_EQ(FindResourceA(HInstance, MAKEINTRESOURCEA(1), "WAVE"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "CLIP1", "WAVE"), nullptr);
    EXPECT_EQ(SizeofResource(HInstance, nullptr), 0u);
}

TEST(ApplicationIcon, IconFileIsPutTogetherFromTheGroupAndItsImage) {
    QFile file(ICON_FILE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::uint8_t> icon = vcl::LoadIconFile(HInstance, "MAINICON");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(icon.data()), qsizetype(icon.size())),
              file.readAll());
    // Failure is reported as an empty vector, whether the name is unknown, belongs to another
    // resource type or has no module to be looked up in.
    EXPECT_TRUE(vcl::LoadIconFile(HInstance, "NOICON").empty());
    EXPECT_TRUE(vcl::LoadIconFile(HInstance, "TFORM1").empty()) << "a data resource is no icon";
    EXPECT_TRUE(vcl::LoadIconFile(nullptr, "MAINICON").empty());
}

TEST(ApplicationIcon, ApplicationObjectGivesWindowsTheModulesIcon) {
    // The icon is global to the process, so it is cleared first; what is found afterwards was set
    // by constructing the application object.
    QApplication::setWindowIcon(QIcon());
    vcl::TApplication application;
    QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // The pixel checks below reach up to (31, 31), so a smaller image must stop the test here.
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the frame";
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0) << "outside the frame";
    // qRgb gives a fully opaque colour, so these comparisons check the alpha channel along with
    // the colour.
    EXPECT_EQ(image.pixel(0, 3), qRgb(0, 0, 0)) << "outline";
    EXPECT_EQ(image.pixel(1, 4), qRgb(0xFF, 0xFF, 0xFF)) << "highlight";
    EXPECT_EQ(image.pixel(30, 20), qRgb(0x80, 0x80, 0x80)) << "shadow";
    EXPECT_EQ(image.pixel(2, 20), qRgb(0xC0, 0xC0, 0xC0)) << "face";
    EXPECT_EQ(image.pixel(5, 7), qRgb(0, 0x80, 0)) << "grid";
    EXPECT_EQ(image.pixel(4, 7), qRgb(0, 0, 0)) << "screen";
}
