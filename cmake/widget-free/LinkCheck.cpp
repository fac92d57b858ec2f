// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The program that links one widget-free library whole (see
// cmake/WidgetFree.cmake): it is never run; its link is the check.
int main()
{
    return 0;
}
