#pragma once

// The moving pictures of the frame benchmarks: 300 round 64 x 64 sprites with
// soft edges that move by their own velocity (bouncing off the view's edges),
// turn by their own spin and are drawn turned about their centres at their
// own opacity (30 to 90 %), smoothly sampled with edges that are not
// antialiased (as the drawing context draws a turned picture). In a scene they are objects of a bench kind; the
// reference keeps the same states in a plain array and draws them with
// QPainter, composing the same single-precision matrices as the drawing
// context, so that both sides leave the same pixels.

#include "bench_pixels.h"
#include "bench_support.h"

#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/qt/qt_access.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace mirelo::bench {

constexpr int kSpriteSize = 64;
constexpr int kSprites = 300;

// The moving state of one picture, shared by both sides.
struct TMotion {
    float X = 0, Y = 0;
    float Dx = 0, Dy = 0;
    float Angle = 0;
    float Spin = 0;
    uint16_t Opacity = 100;
    int Width = 0, Height = 0; // the view it bounces in

    void Step()
    {
        X += Dx;
        Y += Dy;
        if (X < -kSpriteSize / 2 || X > Width - kSpriteSize / 2)
            Dx = -Dx;
        if (Y < -kSpriteSize / 2 || Y > Height - kSpriteSize / 2)
            Dy = -Dy;
        Angle += Spin;
        if (Angle >= 360)
            Angle -= 360;
        else if (Angle < 0)
            Angle += 360;
    }
};

inline std::vector<TMotion> StartMotions(int width, int height)
{
    std::vector<TMotion> motions;
    uint32_t seed = 4711;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(range));
    };
    for (int i = 0; i < kSprites; ++i) {
        TMotion m;
        m.Width = width;
        m.Height = height;
        m.X = float(next(width - kSpriteSize));
        m.Y = float(next(height - kSpriteSize));
        m.Dx = float(next(9) - 4) * 0.75f;
        m.Dy = float(next(9) - 4) * 0.75f;
        m.Angle = float(next(360));
        m.Spin = float(next(11) - 5);
        m.Opacity = uint16_t(30 + next(61));
        motions.push_back(m);
    }
    return motions;
}

// A round sprite with a soft edge.
inline QImage SpriteImage()
{
    QImage image(kSpriteSize, kSpriteSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSpriteSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSpriteSize; ++x) {
            const int cx = x - kSpriteSize / 2, cy = y - kSpriteSize / 2;
            const int d = cx * cx + cy * cy;
            const int a = d < 28 * 28 ? 255 : d < 32 * 32 ? 128 : 0;
            line[x] = qPremultiply(qRgba((x * 4) & 255, (y * 4) & 255, 200, a));
        }
    }
    return image;
}

// The sprite as QImage (for the reference) and as picture (for the scene).
struct TSpritePicture {
    QImage Image = SpriteImage();
    TDibObject Picture;
    TSpritePicture() { Picture.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(Image))); }
};

inline TSpritePicture& Sprite()
{
    static TSpritePicture sprite;
    return sprite;
}

// The bench kind: a picture that moves and turns by itself.
class TSpinKind : public TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;
    explicit TSpinKind(const TMotion& motion)
        : Motion(motion)
    {
        FStyle = KindCode;
        Place();
    }

    void Action(TVXDibContext&) override
    {
        Motion.Step();
        Place();
    }
    void Draw(TVXDibContext& context) override
    {
        context.DrawRotate(FDib, Fx, Fy, { 1, 1 }, { 0.5f, 0.5f }, Motion.Angle, Motion.Opacity);
    }

    TMotion Motion;

private:
    void Place()
    {
        Fx = Motion.X;
        Fy = Motion.Y;
        FWidth = kSpriteSize;
        FHeight = kSpriteSize;
        FTrans = int16_t(Motion.Opacity);
        UpdateLocalRect();
    }
};

// Adds the sprites, from their start states, to a scene of width x height.
inline void AddSprites(TVXScene& scene, int width, int height)
{
    for (const TMotion& m : StartMotions(width, height)) {
        auto obj = std::make_unique<TSpinKind>(m);
        obj->SetExternalDib(&Sprite().Picture);
        scene.AddObject(std::move(obj));
    }
}

// The reference's matrix: move by -half, turn, move to (x + half, y + half),
// each step composed in single precision as the drawing context does.
inline QTransform Turned(float x, float y, float degrees)
{
    const float half = kSpriteSize / 2.0f;
    const float r = float(double(degrees) * std::numbers::pi / 180);
    const float c = std::cos(r), s = std::sin(r);
    // [1 0 0 1 -h -h] * [c s -s c 0 0] * [1 0 0 1 x+h y+h]
    const float tx = -half * c + -half * -s;
    const float ty = -half * s + -half * c;
    return QTransform(c, s, -s, c, tx + (x + half), ty + (y + half));
}

// One frame of the reference: every state stepped, the target cleared, every
// picture drawn.
inline void QPainterFrame(std::vector<TMotion>& motions, QImage& target)
{
    target.fill(Qt::transparent);
    for (TMotion& m : motions)
        m.Step();
    const QImage& picture = Sprite().Image;
    QPainter p(&target);
    // turned pictures: smooth inside, edges not antialiased, as the context draws them
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TMotion& m : motions) {
        if (m.X >= target.width() || m.Y >= target.height() || m.X + kSpriteSize <= 0 || m.Y + kSpriteSize <= 0)
            continue;
        p.setOpacity(float(m.Opacity) / 100);
        p.setTransform(Turned(m.X, m.Y, m.Angle));
        p.drawImage(QRectF(0, 0, kSpriteSize, kSpriteSize), picture, QRectF(0, 0, kSpriteSize - 1, kSpriteSize - 1));
    }
    p.end();
}

} // namespace mirelo::bench
