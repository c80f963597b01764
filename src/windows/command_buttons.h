// The command panel: Load, Save, New and Ignation, lit one by one when the
// controls are activated.
#pragma once

#include <memory>

#include "bitmap32.h"
#include "forms.h"
#include "layered_form.h"
#include "layout.h"

class TfCommandButtons : public TfLayeredForm {
public:
    static constexpr int ClientWidth = layout::CommandsSize.width();
    static constexpr int ClientHeight = layout::CommandsSize.height();

    TfCommandButtons();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Enables or disables every button at once, in creation order.
    void EnableCommands(bool enable);

    void bLoadClick();
    void bSaveClick();
    void bNewClick();
    // The commands go dark at once, before the solve blocks the program.
    void bIgnationClick();

    // In creation order, which is the order of lighting.
    TSpeedButton* bLoad = nullptr;
    TSpeedButton* bSave = nullptr;
    TSpeedButton* bNew = nullptr;
    TSpeedButton* bIgnation = nullptr;

private:
    void StartIfRequested(const TRenderMessage& msg);
    void DrawButton(TSpeedButton& button);
    int ButtonCount() const { return static_cast<int>(Buttons().size()); }

    std::unique_ptr<Bitmap32> CommandBtnBk, SquareBtn, SquareRedBtn, SquareOrangeBtn, SquareGreenBtn;
    // Until the start-up picture is saved the Background is the bare plate,
    // so a disabled button's redraw must not clear its socket away.
    bool started_up_ = false;
};
