// The exception report where a report is a modal box in its own event loop, which only the
// Qt backend has (the rules both backends check are in tests/rules/ApplicationLifetime.cpp),
// and the title as it follows the executable's name.
#include "MainWindowFixture.h"
#include "vcl/NativeEvents.h"

using namespace vcl;

class ApplicationLifetime : public MainWindowFixture {};

TEST_F(ApplicationLifetime, AFailureWhileTheErrorBoxIsOpenIsWrittenOutInstead) {
    int failures = 0;
    recording_sound::SetBeforeCall([&](const SoundCall&) {
        throw vcl::Exception(++failures == 1 ? "Нет звукового устройства"
                                             : "Устройство занято\nдругой программой");
    });
    ShowMainForm();
    testing::internal::CaptureStderr();
    {
        // A tick of a repeating string arrives while the report of the press is open.
        ErrorBoxWatch boxes([] { NativeEvents::TimerTick(*Form1->Timer2); });
        QTest::mouseClick(WidgetOf(Form1->Button2), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Нет звукового устройства."});
    }
    EXPECT_EQ(ReportLines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{"Устройство занято другой программой"});
    EXPECT_EQ(failures, 2);
    // One box at a time, not one box ever: the next failure has a box of its own.
    ErrorBoxWatch boxes;
    QTest::mouseClick(WidgetOf(Form1->Button3), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Устройство занято\nдругой программой."});
}

TEST(ApplicationTitle, FollowsTheExecutableName) {
    auto lower = [](const String& s) {
        return QString::fromUtf8(s.c_str()).toLower().toStdString();
    };
    struct Row {
        const char* path;
        const char* title;
    };
    const Row rows[] = {
        {"/usr/local/bin/tonella", "tonella"}, {"C:\\Program Files\\TONELLA.EXE", "Tonella"},
        {"./Tonella.v2.bin", "Tonella"},       {"ТОНЕЛЛА", "Тонелла"},
        {"/opt/x/MyTuner", "Mytuner"},         {"/opt/x/.hidden", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(vcl::TitleFromExeName(row.path, lower), row.title) << row.path;
    }
}
