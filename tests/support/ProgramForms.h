// The program's forms created as the main block creates them, on whichever backend the test
// links, with every sound request recorded by the stand-in PlaySoundA.
#pragma once

#include "forms/Unit2.h"
#include "forms/e.h"
#include "tests/support/RecordingPlaySound.h"

#include <gtest/gtest.h>
#include <memory>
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
