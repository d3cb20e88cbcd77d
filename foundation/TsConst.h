#pragma once
// The default texts of the settings and localization family: button captions of the message box
// and the wizards, and the names the cube shows. A language file could replace them.
#include <QString>
#include <QStringList>

struct TTsConstTexts {
    QString btnOk = QStringLiteral("Ок");
    QString btnCancel = QStringLiteral("Отмена");
    QString btnYes = QStringLiteral("Да");
    QString btnNo = QStringLiteral("Нет");
    QString btnStop = QStringLiteral("Стоп");
    QString btnBack = QStringLiteral("< Назад");
    QString btnBackHint = QStringLiteral("Вернутся на предыдущий шаг");
    QString btnNext = QStringLiteral("Далее >");
    QString btnNextHint = QStringLiteral("Перейти к следующему шагу");
    QString btnReady = QStringLiteral("Готово");
    QString btnReadyHint = QStringLiteral("Закончить работу мастера");
    QStringList QuarterNames{QStringLiteral("1 кв."), QStringLiteral("2 кв."), QStringLiteral("3 кв."), QStringLiteral("4 кв.")};
    // In the order of TDateInterval.
    QStringList DateIntervalNames{QStringLiteral("Произвольный"), QStringLiteral("Год"), QStringLiteral("Квартал"),
                                  QStringLiteral("Месяц"), QStringLiteral("Неделя"), QStringLiteral("День месяца"),
                                  QStringLiteral("День недели")};
    // In the order of TTsGeneralFieldType.
    QStringList GeneralTypeNames{QStringLiteral("Неизвестный"), QStringLiteral("Число"), QStringLiteral("Строка"),
                                 QStringLiteral("Дата/Время"), QStringLiteral("Логический")};
    QStringList MonthNames{QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"), QStringLiteral("Апрель"),
                           QStringLiteral("Май"), QStringLiteral("Июнь"), QStringLiteral("Июль"), QStringLiteral("Август"),
                           QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    // Sunday first.
    QStringList WeekDayNames{QStringLiteral("Вс."), QStringLiteral("Пн."), QStringLiteral("Вт."), QStringLiteral("Ср."),
                             QStringLiteral("Чт."), QStringLiteral("Пт."), QStringLiteral("Сб.")};
};

// The texts of the process.
TTsConstTexts& TsConst();
