// SPDX-License-Identifier: GPL-3.0-or-later
// A small layered form of the tests' own, on the stage and on the desktop.
#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "platform/assertion.h"
#include "render/layered_form.h"

// A window that records the messages it renders as "Id/phase/Data".
class TestForm : public TfLayeredForm {
public:
    TestForm() : TfLayeredForm(QStringLiteral("fTest"), {200, 100}, platform::WindowRole::Main) { }
    void FormCreate() override
    {
        TfLayeredForm::FormCreate();
        auto face = NewBitmap32(200, 100);
        face->fill(qRgba(10, 20, 30, 255));
        Image->SetBackground(*face);
        Window().Show();
    }
    void Render(TRenderMessage& msg) override
    {
        seen.push_back(std::to_string(msg.Id) + "/" + std::to_string(msg.Phase) + "/" + std::to_string(msg.Data));
        if (msg.Id == 66) Assert("TTestForm.Render : Pas de chance", "TestUnit");
    }
    std::vector<std::string> seen;
};
