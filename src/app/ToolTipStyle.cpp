/*
 * Answers zero for the tool-tip wake-up delay, so tips show without waiting, and leaves every
 * other hint to the base style.
 */
#include "app/ToolTipStyle.h"

int ToolTipStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
