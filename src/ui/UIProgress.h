// CProgressUI (a bar filled to its value) and CSliderUI (a progress bar
// with a thumb the user drags: "movevaluechanged" while dragging,
// "valuechanged" on release, on a track click and on the wheel).
#pragma once

#include "ui/UILabel.h"

namespace ui {

// A label whose value range drives a filled rectangle drawn by PaintForeColor, or by a fore image
// clipped to the same rectangle.
class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    // Clamped to [min, max]; never notifies.
    virtual void SetValue(int value);
    DWORD GetForeColor() const { return m_dwForeColor; }
    void SetForeColor(DWORD c) {
        m_dwForeColor = c;
        Invalidate();
    }

    void SetAttribute(const QString& name, const QString& value) override;
    void PaintForeColor(QPainter& p) override;
    void PaintForeImage(QPainter& p) override;

protected:
    QRect FilledRect() const;
    // Horizontal fills left to right; vertical fills bottom to top.
    bool m_bHorizontal = true;
    int m_nMin = 0;
    // The setters keep m_nMin <= m_nMax and m_nValue inside them.
    int m_nMax = 100;
    int m_nValue = 0;
    // Set by the "isstretchfore" attribute.
    bool m_bStretchForeImage = true;
};

// Adds a thumb, a track and input handling; PaintForeColor is emptied because the track fill drawn
// in PaintBkColor shows the value instead.
class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    UINT GetControlFlags() const override;

    int GetChangeStep() const { return m_nStep; }
    // Never below 1; ValueAt snaps to the step only when it is above 1.
    void SetChangeStep(int step) { m_nStep = std::max(1, step); }
    QSize GetThumbSize() const { return m_szThumb; }  // 96-DPI units
    void SetThumbSize(QSize size);
    QRect GetThumbRect() const;
    QString GetThumbImage() const { return m_sThumbImage; }
    void SetThumbImage(const QString& s) {
        m_sThumbImage = s;
        Invalidate();
    }
    void SetThumbHotImage(const QString& s) {
        m_sThumbHotImage = s;
        Invalidate();
    }
    void SetThumbPushedImage(const QString& s) {
        m_sThumbPushedImage = s;
        Invalidate();
    }
    bool IsSendMove() const { return m_bSendMove; }
    void SetCanSendMove(bool on) { m_bSendMove = on; }

    void SetEnabled(bool enable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void PaintBkColor(QPainter& p) override;
    void PaintForeColor(QPainter&) override {}  // the track shows the value
    void PaintStatusImage(QPainter& p) override;

protected:
    int ValueAt(const QPoint& pt) const;
    QRect TrackRect() const;
    QSize m_szThumb{14, 14};
    int m_nStep = 1;
    bool m_bSendMove = true;
    // The value at the moment of the last press, recorded in DoEvent.
    int m_nPressValue = 0;
    QString m_sThumbImage, m_sThumbHotImage, m_sThumbPushedImage;
    // 0 means no drawn track.
    DWORD m_dwTrackColor = 0;
    // 0 means no colour thumb when no thumb image draws.
    DWORD m_dwThumbColor = 0;
    // DPI-scaled and kept at least 1 when painted.
    int m_nTrackSize = 4;
};

}  // namespace ui
