// SPDX-License-Identifier: GPL-3.0-or-later
// The whole look of one layered window: the Surface it shows, the Background
// that clearing returns to, and a stack of saved backgrounds.
#pragma once

#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/rect.h"
#include "platform/surface_host.h"

// What Draw resets before it blends.
enum TDrawMode : std::uint8_t {
    dmOver = 0,      // nothing
    dmClearAll = 1,  // the whole surface
    dmClearRect = 2, // the destination rectangle
};

// How surfaces are blended and presented: premultiplied source-over with a
// constant alpha. Only SourceConstantAlpha ever changes.
struct TBlendFunction {
    std::uint8_t BlendOp = 0; // source over
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 1; // per-pixel alpha, premultiplied
};

class TLayeredImage final {
public:
    // Form is the window presenting the surface; not owned, must not be null.
    // Commit presents the fresh, fully transparent surface at once.
    TLayeredImage(platform::SurfaceHost* Form, bool Commit);
    TLayeredImage(const TLayeredImage&) = delete;
    TLayeredImage& operator=(const TLayeredImage&) = delete;
    ~TLayeredImage();

    // Resets the part of Rect inside the window to the Background.
    void ClearRect(const QRect& Rect, bool Commit);
    void Clear(bool Commit);

    // Resets according to Mode, then blends the SrcRect part of Bitmap (in
    // its window pixels: see BitmapRect) onto the DstRect part of the
    // Surface at constant alpha Alpha, by nearest pixel when the sizes in
    // device pixels differ. A null Bitmap only resets; a SrcRect not
    // wholly inside Bitmap, or an empty rectangle, blends nothing. Does not
    // present.
    void Draw(const Bitmap32* Bitmap, const QRect& SrcRect, const QRect& DstRect, TDrawMode Mode, std::uint8_t Alpha);
    // The whole bitmap onto the same rectangle at the top-left corner.
    void DrawBitmap(const Bitmap32& Bitmap, TDrawMode Mode, std::uint8_t Alpha);

    // Presents the Surface at Blend().SourceConstantAlpha (not Opacity).
    void Update();

    // Lets go of the spare buffer (the frame before the one the window
    // shows); the next write after a presented frame makes one again and
    // brings it up to date whole. Called by the window once its frames
    // have come to rest.
    void ReleaseSpare();

    // Saves the Background and makes the current Surface the Background.
    void Push();
    // Makes the most recently saved background current again. Leaves the
    // Surface as it is: the caller clears and presents when it wants it seen.
    void Pop();
    // Bitmap becomes the Background, its pixels shared with it (as QImage
    // copies share until either is written); the Surface is reset to it and
    // presented.
    void SetBackground(const Bitmap32& Bitmap);

    platform::SurfaceHost* Form() const { return form_; }
    const Bitmap32& Background() const { return *background_; }
    // The same object for the image's life; its pixels may move to another
    // buffer at each Draw after an Update (take a copy to keep a frame).
    const Bitmap32& Surface() const { return *surface_; }
    // The window's size in its own pixels; the Surface and the Background
    // have PixelRatio() times as many (DevicePixelSize), and every
    // rectangle given here is in window pixels.
    QSize Size() const { return size_; }
    double PixelRatio() const { return ratio_; }
    const TBlendFunction& Blend() const { return blend_; }
    // How many backgrounds Push has saved that Pop has not taken back.
    std::size_t StackDepth() const { return stack_.size(); }

    // Takes the Form's PixelRatio() again. When it changed, the Surface,
    // the Background and the saved backgrounds are made again at the new
    // ratio from what was drawn on them (each resource bitmap drawn as
    // loaded for that ratio) and the Surface is presented: the same pixels
    // as an image made at that ratio shows after the same calls. The Form
    // calls it through SetPixelRatioChanged's function.
    void FollowPixelRatio();
    // How many draws and resets the Surface is remembered by: about as many
    // as the parts it shows, however long the window has been drawing.
    std::size_t RememberedSteps() const;

    // Window-wide constant alpha, written by windows. It reaches the screen
    // only through the next Draw that blends (Clear and ClearRect make one),
    // which copies it into Blend().SourceConstantAlpha.
    std::uint8_t Opacity = 255;

private:
    // What a surface or background was made of, as the calls that drew it
    // since it was last reset whole: enough to make it at any ratio.
    struct Picture;
    using PictureRef = std::shared_ptr<const Picture>;
    struct Step;
    // Records a draw or a reset of Dst (window pixels) on the Surface.
    void Record(Step step, bool resets);
    Bitmap32 Make(const Picture& picture, std::vector<std::pair<const Picture*, Bitmap32>>& made) const;

    // Called before the Surface's Rect (device pixels) is written. A Surface
    // the window still holds from Update takes the spare buffer's pixels,
    // brought up to date first over what they lag unless Overwrites (Rect's
    // old pixels are not read) and Rect covers all of that: the window keeps
    // the frame it shows and no frame is copied whole.
    void Writing(const QRect& Rect, bool Overwrites);

    platform::SurfaceHost* form_;
    QSize size_;
    double ratio_ = 1.0;
    std::unique_ptr<Bitmap32> background_;
    std::unique_ptr<Bitmap32> surface_;
    Bitmap32 spare_;                               // the buffer of the frame before, or null until needed
    QRect spare_lag_;                              // bounds where spare_ differs from surface_, device pixels
    bool shown_ = false;                           // surface_ was presented and not written since
    std::vector<std::unique_ptr<Bitmap32>> stack_; // saved backgrounds, top at the back
    TBlendFunction blend_;
    std::unique_ptr<Picture> surface_picture_;
    PictureRef background_picture_;
    std::vector<PictureRef> stack_pictures_; // stack_'s, in the same order
    std::shared_ptr<TLayeredImage*> alive_ = std::make_shared<TLayeredImage*>(this);
};
