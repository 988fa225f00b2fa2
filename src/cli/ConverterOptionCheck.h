// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The checks of --converter-option values that the command line adds to those of the
// converter's options (see core's ConverterOptions.h), and their usage errors.

// The usage error for a converter option that is refused: "--converter-option=--dpii: the
// converter does not know --dpii". An option that holds a blank is shown in double quotes,
// as it was typed: --converter-option="--dpi 600".
QString converterOptionError(const QString& option, const QString& reason);

// Why an option given with a blank between it and its value (as a shell passes
// --converter-option="--dpi 600") cannot be passed on, with how to write it
// ("--converter-option=--dpi=600"); empty for an option without such a blank, and for one
// whose blank is part of its value ("--page-title-template={spage} of {npage}").
QString blankJoinedValueProblem(const QString& option);

// The usage error for the first option that needs no converter to refuse (the program's own
// options, a value given with a blank), or empty when there is none.
QString firstRefusedOption(const QStringList& options);

// The usage error for the first converter option that the converter's help refuses, or an
// empty text when it takes them all.
QString converterOptionsError(const QString& helpText, const QStringList& options);
