#pragma once

#include <QString>

// Who made the tool and how to reach them. The caption and the footer read from here.
namespace branding {

inline const QString kProgramTitle = QStringLiteral("光照度传感器工具软件");
inline const QString kMakerName = QStringLiteral("Velqor");
inline const QString kMakerWeb = QStringLiteral("www.velqor.example");
inline const QString kMakerPhone = QStringLiteral("400-000-0000");

inline QString WindowCaption()
{
    return QStringLiteral("QL7204及QL5108系列光照度传感器工具软件-") + kMakerName + u' ' + kMakerWeb;
}

inline QString FooterText()
{
    return QStringLiteral("本产品由") + kMakerName + QStringLiteral("开发 联系电话： ") + kMakerPhone
        + QStringLiteral(" 网址：") + kMakerWeb;
}

} // namespace branding
