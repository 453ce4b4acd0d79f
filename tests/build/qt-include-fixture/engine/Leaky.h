// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A header that breaks the layering on purpose: the check must refuse it.
#include <QObject>
