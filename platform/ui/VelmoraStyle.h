#pragma once

#include <QProxyStyle>

namespace platform::ui {

// The widget style of Velmora's windows: Fusion with the small check and
// radio indicators that the dialog templates were laid out for, so that a
// label fits beside its indicator within the template's width.
class VelmoraStyle : public QProxyStyle {
    Q_OBJECT
public:
    VelmoraStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace platform::ui
