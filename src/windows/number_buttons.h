// The number palette: nine digit buttons and a delete button under a cover
// that fades and slides away when the controls are activated.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "bitmap32.h"
#include "forms.h"
#include "layered_form.h"
#include "layout.h"

class TfNumberButtons : public TfLayeredForm {
public:
    static constexpr int ClientWidth = layout::PaletteSize.width();
    static constexpr int ClientHeight = layout::PaletteSize.height();
    static constexpr int DeleteTag = 99;

    // Where the palette stands in its activation cycle. Starting up ends
    // inactive, with the cover on.
    enum class TState : std::uint8_t { StartingUp, Inactive, Activating, Active, Deactivating };

    TfNumberButtons();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Releases every button and enables or disables it, in creation order;
    // the selection of the main window stays as it is. During a change of
    // state only the buttons on the lit side follow.
    void EnableNumbers(bool enable);
    // Every palette button: the main window's selection becomes the button's number.
    void bNbClick(TSpeedButton& sender);

    TState State() const { return state_; }
    // Lit, or on the way there with no switching off asked for meanwhile.
    bool HeadingOn() const;

    // In creation order, which is the order of lighting.
    TSpeedButton* bNb6 = nullptr;
    TSpeedButton* bNb8 = nullptr;
    TSpeedButton* bNb9 = nullptr;
    TSpeedButton* bNb5 = nullptr;
    TSpeedButton* bNb1 = nullptr;
    TSpeedButton* bNb3 = nullptr;
    TSpeedButton* bNb2 = nullptr;
    TSpeedButton* bNb4 = nullptr;
    TSpeedButton* bNb7 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // delete

private:
    void StartIfAllowed(const TRenderMessage& msg);
    void FinishTransition(TState reached);
    void DrawButton(TSpeedButton& button);
    int ButtonCount() const { return static_cast<int>(Buttons().size()); }

    std::unique_ptr<Bitmap32> NumberBtnBk, RoundButton, RoundBlue, NumberCover, NumberTransCover;
    TState state_ = TState::StartingUp;
    // A request for the other state made during a transition, carried out
    // when that transition ends.
    std::optional<bool> pending_activation_;
    // How many buttons the lighting or the switching off has reached, and
    // whether the lighting enables them (a solve may have disabled them).
    int turned_ = 0;
    bool numbers_wanted_ = true;
};
