<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Button</name>
    <message>
        <source>Draws vertical hatching</source>
        <translation>Рисует вертикальную штриховку</translation>
    </message>
    <message>
        <source>Draws horizontal hatching</source>
        <translation>Рисует горизонтальную штриховку</translation>
    </message>
    <message>
        <source>Clears the window with a sweep of lines in the background colour</source>
        <translation>Очищает окно, проводя по нему линии цвета фона</translation>
    </message>
    <message>
        <source>Rolls a little ball across the window and back, twice</source>
        <translation>Дважды прокатывает шарик по окну туда и обратно</translation>
    </message>
    <message>
        <source>Draws diagonals slanting to the left</source>
        <translation>Рисует косые линии с наклоном влево</translation>
    </message>
    <message>
        <source>Draws diagonals slanting to the right</source>
        <translation>Рисует косые линии с наклоном вправо</translation>
    </message>
    <message>
        <source>Draws a fan of lines</source>
        <translation>Рисует веер линий</translation>
    </message>
    <message>
        <source>Draws nested rectangles</source>
        <translation>Рисует вложенные прямоугольники</translation>
    </message>
    <message>
        <source>Draws concentric circles</source>
        <translation>Рисует концентрические окружности</translation>
    </message>
    <message>
        <source>Clears the window with one filled box</source>
        <translation>Очищает окно одним закрашенным прямоугольником</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>linecircle: run-time error: %1</source>
        <translation>linecircle: ошибка выполнения: %1</translation>
    </message>
    <message>
        <source>Run-time error:
%1</source>
        <translation>Ошибка выполнения:
%1</translation>
    </message>
    <message>
        <source>linecircle: the X display %1 failed while the program started</source>
        <translation>linecircle: X-дисплей %1 отказал во время запуска программы</translation>
    </message>
    <message>
        <source>linecircle: %1: the limit of open files (ulimit -n) is %2, the program needs %3</source>
        <translation>linecircle: %1: предел открытых файлов (ulimit -n) равен %2, программе нужно %3</translation>
    </message>
    <message>
        <source>linecircle: cannot start a thread: %1%2</source>
        <translation>linecircle: не удаётся запустить поток: %1%2</translation>
    </message>
    <message>
        <source> (the address space is limited to %1 KiB: ulimit -v)</source>
        <translation> (адресное пространство ограничено %1 КиБ: ulimit -v)</translation>
    </message>
    <message>
        <source>the picture of %1 could not be made: no memory for it</source>
        <translation>не удалось создать изображение %1: для него нет памяти</translation>
    </message>
    <message>
        <source>linecircle: the platform %1 could not start</source>
        <translation>linecircle: не удалось запустить платформу %1</translation>
    </message>
    <message>
        <source>linecircle: lost the connection to the X display %1</source>
        <translation>linecircle: потеряно соединение с X-дисплеем %1</translation>
    </message>
    <message>
        <source>linecircle: lost the connection to the Wayland compositor %1</source>
        <translation>linecircle: потеряно соединение с композитором Wayland %1</translation>
    </message>
    <message>
        <source>linecircle: no display to start on: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set</source>
        <translation>linecircle: негде запуститься: не задана ни переменная DISPLAY (X11), ни WAYLAND_DISPLAY (Wayland)</translation>
    </message>
    <message>
        <source>linecircle: cannot connect to the X display %1</source>
        <translation>linecircle: не удаётся подключиться к X-дисплею %1</translation>
    </message>
    <message>
        <source>linecircle: the X display %1 does not answer (waited %2 s)</source>
        <translation>linecircle: X-дисплей %1 не отвечает (ожидание %2 с)</translation>
    </message>
    <message>
        <source>linecircle: the colour depth of the X display %1 is not supported (true colour of 15 bits or more is needed)</source>
        <translation>linecircle: глубина цвета X-дисплея %1 не поддерживается (нужен режим true colour с глубиной не менее 15 бит)</translation>
    </message>
    <message>
        <source>linecircle: the platform %1 shows no window to anyone; the program runs all the same until it is ended</source>
        <translation>linecircle: платформа %1 никому не показывает окон; программа всё равно работает, пока её не завершат</translation>
    </message>
    <message>
        <source>linecircle: the scale QT_SCALE_FACTOR=%1 is not a finite number above 0; no window can be shown at it</source>
        <translation>linecircle: масштаб QT_SCALE_FACTOR=%1 не является конечным числом больше 0; окно в таком масштабе показать нельзя</translation>
    </message>
    <message>
        <source>linecircle: the screen&apos;s scale (%1 dots per inch, device pixel ratio %2) makes a window %3 x %4 pixels, less than one pixel a side</source>
        <translation>linecircle: при масштабе экрана (%1 точек на дюйм, отношение пикселей устройства %2) окно выходит размером %3 x %4 пикселей, меньше одного пикселя по стороне</translation>
    </message>
    <message>
        <source>linecircle: the screen&apos;s scale (%1 dots per inch, device pixel ratio %2) makes a window %3 x %4 pixels, more than can be shown (%5 a side, %6 in all)</source>
        <translation>linecircle: при масштабе экрана (%1 точек на дюйм, отношение пикселей устройства %2) окно выходит размером %3 x %4 пикселей, больше, чем можно показать (%5 по стороне, %6 всего)</translation>
    </message>
    <message>
        <source>(DISPLAY is not set)</source>
        <translation>(переменная DISPLAY не задана)</translation>
    </message>
    <message>
        <source>linecircle: the X display %1 failed while the program started: %2</source>
        <translation>linecircle: X-дисплей %1 отказал во время запуска программы: %2</translation>
    </message>
    <message>
        <source>linecircle: the platform %1 could not start: %2</source>
        <translation>linecircle: не удалось запустить платформу %1: %2</translation>
    </message>
    <message>
        <source>linecircle: the X display %1 refused the connection: %2</source>
        <translation>linecircle: X-дисплей %1 отказал в подключении: %2</translation>
    </message>
    <message>
        <source>linecircle: no Wayland socket %1: XDG_RUNTIME_DIR names no folder (an absolute path is needed)</source>
        <translation>linecircle: нет сокета Wayland %1: XDG_RUNTIME_DIR не указывает папку (нужен абсолютный путь)</translation>
    </message>
    <message>
        <source>linecircle: the Wayland socket path %1 is longer than a socket path can be (at most %2 bytes)</source>
        <translation>linecircle: путь к сокету Wayland %1 длиннее, чем может быть путь сокета (не более %2 байт)</translation>
    </message>
    <message>
        <source>linecircle: cannot connect to the Wayland compositor %1: permission denied</source>
        <translation>linecircle: не удаётся подключиться к композитору Wayland %1: доступ запрещён</translation>
    </message>
    <message>
        <source>linecircle: no Wayland compositor at %1</source>
        <translation>linecircle: нет композитора Wayland по адресу %1</translation>
    </message>
</context>
<context>
    <name>RuntimeError</name>
    <message>
        <source>Call failed</source>
        <translation>Вызов не выполнен</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Переполнение</translation>
    </message>
    <message>
        <source>Floating-point error</source>
        <translation>Ошибка вычислений с плавающей точкой</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Недопустимый аргумент</translation>
    </message>
</context>
</TS>
