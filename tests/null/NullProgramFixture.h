// The program's forms on the null backend: no windows, no toolkit, a clock that moves only
// when the test moves it. Links go to a recording stand-in for the desktop's opener.
#pragma once

#include "tests/null_backend/NullPlatform.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/RecordingShellExecute.h"

#include <ostream>

namespace vcl::null {
inline void PrintTo(const ErrorBox& box, std::ostream* out) {
    *out << "error box \"" << box.caption << "\": \"" << box.text << "\"";
}
} // namespace vcl::null

namespace platform = vcl::null;

class NullProgram : public ProgramForms {
protected:
    void SetUp() override {
        platform::Reset();
        recording_shell::Reset();
        ProgramForms::SetUp();
    }

    void TearDown() override {
        ProgramForms::TearDown();
        recording_shell::Reset();
        platform::Reset();
    }

    // Shows the main form as Application->Run does, without entering the loop.
    void ShowMainForm() {
        Form1->Show();
        ASSERT_EQ(platform::ActiveForm(), Form1);
    }
};
