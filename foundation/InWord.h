#pragma once
// Numbers, sums of money, weights and dates in Russian words, for invoices and payment orders.
#include <QString>

enum TGenusEnum { geNone, geMasculine, geFeminine, geNeuter };

// The whole number n in words followed by the matching form of aName (many, one, two to four);
// lStrange gives the feminine "одна" and "две". Zero alone and negative numbers give no words.
QString DigitGroup(double n, bool lStrange, const QString aName[3]);
// N as an ordinal numeral (geNone counts as masculine); thousands above 9 are written as cardinals.
QString IntToNumeral(int N, TGenusEnum AGenus);
// The integer part of n in words, each word followed by a blank.
QString DigitInWord(double n, bool aStrange = false);
QString RublesInWord(double n);
QString DollarInWord(double n);
QString UpRublesInWord(double n);
QString BankRuble(double aSum);
QString WeightInWord(double aWeight);
QString TonInWord(double aWeight);
QString DateMonthInWord(double aDate);
QString DateMonthInWordEn(double aDate);
QString DateInWord(double aDate);
