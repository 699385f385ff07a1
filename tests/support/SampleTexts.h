/*
 * Keeps sample passages as inline constants, so all sources that include it share one object for
 * each. The two Chinese passages are the same sentences in two scripts, which leaves the choice of
 * characters as their difference.
 */
#pragma once

#include <QString>

// Sentences in several languages, long enough for the statistics of encoding detection.
namespace samples {

inline const QString simplifiedChinese = QStringLiteral(
    "春天来了，公园里的花都开了。孩子们在草地上奔跑，老人们坐在长椅上聊天。"
    "湖边的柳树发出了新芽，微风吹过，水面泛起一层层涟漪。");
inline const QString traditionalChinese = QStringLiteral(
    "春天來了，公園裡的花都開了。孩子們在草地上奔跑，老人們坐在長椅上聊天。"
    "湖邊的柳樹發出了新芽，微風吹過，水面泛起一層層漣漪。");
inline const QString japanese = QStringLiteral(
    "今日はとても良い天気です。私は友達と一緒に公園へ散歩に行きました。"
    "桜の花が満開で、たくさんの人が写真を撮っていました。");
inline const QString korean = QStringLiteral(
    "오늘은 날씨가 아주 좋습니다. 저는 친구와 함께 공원에 산책을 갔습니다. "
    "벚꽃이 활짝 피어서 많은 사람들이 사진을 찍고 있었습니다.");
inline const QString russian = QStringLiteral(
    "Сегодня была прекрасная погода. Мы с друзьями пошли гулять в парк, где цвели деревья "
    "и пели птицы. Вечером мы вернулись домой и долго пили чай с вареньем.");
// Most letters here are plain ASCII and only a few carry marks, so a single-byte encoding shows
// itself in far fewer bytes than with the Russian text.
inline const QString polish = QStringLiteral(
    "Dzisiaj była piękna pogoda. Poszliśmy z przyjaciółmi na spacer do parku, gdzie kwitły "
    "drzewa i śpiewały ptaki. Wieczorem wróciliśmy do domu i długo piliśmy herbatę. "
    "Następnego dnia pojechaliśmy nad jezioro, żeby łowić ryby i pływać łódką.");

} // namespace samples
