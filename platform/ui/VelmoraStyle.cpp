/*
 * Wraps the Fusion style, which the proxy owns, and overrides a few pixel sizes while passing
 * other metrics through.
 */
#include "platform/ui/VelmoraStyle.h"

#include <QStyleFactory>

namespace platform::ui {

VelmoraStyle::VelmoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int VelmoraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    switch (metric) {
    // Check box and radio button indicators share one size, fixed in pixels whatever the option or
    // widget.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 13;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 4;
    case PM_ButtonMargin:
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace platform::ui
