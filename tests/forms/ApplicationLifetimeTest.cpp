// The exception report where a report is a modal box in its own event loop, which only the
// Qt backend has (the rules both backends check are in tests/rules/ApplicationLifetime.cpp),
// and the title as it follows the executable's name.
#include "MainWindowFixture.h"
#include "vcl/NativeEvents.h"

#include <functional>
#include <sstream>

using namespace vcl;

class ApplicationLifetime : public MainWindowFixture {};

// The lines of the application's own on the standard error stream: those that start with its
// title (Qt may write warnings of its own there).
std::vector<std::string> ReportLines(const std::string& written) {
    std::vector<std::string> lines;
    std::istringstream in(written);
    const std::string prefix = Application->Title() + ": ";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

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

TEST_F(ApplicationLifetime, AReportThatFailsIsWrittenOutWithWhatItWasReporting) {
    struct Report {
        const char* what;
        std::function<void(const std::exception&)> report;
        std::vector<std::string> written; // per failing press
    };
    std::vector<std::string> reported;
    const Report reports[] = {
        {"a report that works writes nothing",
         [&](const std::exception& e) { reported.push_back(e.what()); },
         {}},
        {"a report that throws",
         [](const std::exception& e) {
             throw vcl::Exception(std::string("Отчёт не показан: ") + e.what());
         },
         {"Нет звукового устройства", "Отчёт не показан: Нет звукового устройства"}},
        {"a report that throws what is no std::exception",
         [](const std::exception&) { throw 42; },
         {"Нет звукового устройства", "Unknown exception"}},
    };
    Form1->Button1->OnClick = [](TObject*) { throw vcl::Exception("Нет звукового устройства"); };
    ShowMainForm();
    for (const Report& report : reports) {
        SCOPED_TRACE(report.what);
        reported.clear();
        Application->OnException = [&report](TObject* sender, const std::exception& e) {
            EXPECT_EQ(sender, Application);
            report.report(e);
        };
        ErrorBoxWatch boxes;
        testing::internal::CaptureStderr();
        // Twice: a failed report leaves the next one free to run.
        for (int press = 0; press < 2; ++press)
            QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton);
        std::vector<std::string> expected = report.written;
        expected.insert(expected.end(), report.written.begin(), report.written.end());
        EXPECT_EQ(ReportLines(testing::internal::GetCapturedStderr()), expected);
        EXPECT_TRUE(boxes.texts.empty()) << "OnException stands in for the error box";
        if (report.written.empty()) {
            EXPECT_EQ(reported, std::vector<std::string>(2, "Нет звукового устройства"));
        }
    }
    EXPECT_FALSE(Application->Terminated());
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
    for (const Row& row : rows)
        EXPECT_EQ(vcl::TitleFromExeName(row.path, lower), row.title) << row.path;
}
