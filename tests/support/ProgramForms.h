// The program's forms created as the main block creates them, on whichever backend the test
// links, with every sound request recorded by the stand-in PlaySoundA.
#pragma once

#include "forms/Unit2.h"
#include "forms/e.h"
#include "tests/support/RecordingPlaySound.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using SoundCall = recording_sound::Call;

class ProgramForms : public ::testing::Test {
protected:
    void SetUp() override {
        recording_sound::Reset();
        app = std::make_unique<vcl::TApplication>();
        vcl::Application->Initialize();
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form2);
    }

    void TearDown() override {
        recording_sound::Reset();
        app.reset();
        Form1 = nullptr;
        Form2 = nullptr;
    }

    std::unique_ptr<vcl::TApplication> app;
    // Every PlaySoundA call the forms made, from the stand-in linked in its place.
    std::vector<SoundCall>& calls = recording_sound::Calls();
};

// The lines of the application's own report on the standard error stream: those that start
// with its title (a toolkit may write warnings of its own there), without it.
inline std::vector<std::string> ReportLines(const std::string& written) {
    std::vector<std::string> lines;
    std::istringstream in(written);
    const std::string prefix = vcl::Application->Title() + ": ";
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) {
            lines.push_back(line.substr(prefix.size()));
        }
    }
    return lines;
}
