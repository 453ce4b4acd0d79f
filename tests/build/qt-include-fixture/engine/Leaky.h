#pragma once

// A header that breaks the layering on purpose: the check must refuse it.
#include <QObject>
