#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a Russian text of at least SIZE megabytes in Windows-1251 with CR LF line ends,
shaped like the books people convert: headings between blank lines, centred headings
indented by ten spaces, paragraphs whose first line is indented, lines broken near 70
characters, words divided at line ends with a hyphen, sentences ending in . ! ? and :
followed by lower-case continuations, and the odd web address.

Past 64 MB the text goes on with its first 64 MB again, block by block: the conversions
take a long text as they take a short one, and a gigabyte is written in a minute.

usage: make_russian_text.py SIZE_MB OUTPUT_CP1251 [OUTPUT_UTF8]
"""
import random
import sys

WORDS = (
    "и в не на я быть он с что а по это она этот к но они мы как из у который то за свой "
    "весь год от так о для ты же все тот мочь вы человек такой его сказать только или ещё "
    "бы себя один как уже до время если сам когда другой вот говорить наш мой знать стать "
    "при чтобы дело жизнь кто первый очень два день её новый рука даже во со раз где там "
    "под можно ну какой после их работа без самый потом надо хотеть ли слово идти большой "
    "должен место иметь ничто то сейчас тут лицо каждый друг нет теперь ни глаз тоже тогда "
    "видеть вопрос через да здесь дом сторона какой страна мир после сидеть голова город "
    "дверь земля ночь дорога письмо окно утро вечер солнце вода берег лес поле деревня"
).split()
HEADINGS = ["Глава", "Часть", "Книга", "Раздел"]


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(5, 16))]
    words[0] = words[0].capitalize()
    if rng.random() < 0.03:
        words.insert(rng.randint(1, len(words) - 1), "http://example.ru/стр%d" % rng.randint(1, 999))
    return " ".join(words) + rng.choice(".......!?:")


def paragraph_lines(rng, width=70):
    """A paragraph cut into lines near width, some words divided with a hyphen."""
    text = " ".join(sentence(rng) for _ in range(rng.randint(2, 7)))
    lines, line = [], ""
    for word in text.split(" "):
        if len(line) + 1 + len(word) <= width:
            line = word if not line else line + " " + word
            continue
        if len(word) >= 6 and rng.random() < 0.3:
            cut = len(word) // 2
            lines.append(line + " " + word[:cut] + "-")
            line = word[cut:]
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    lines[0] = "  " + lines[0]
    return lines


UNIQUE_BYTES = 64 * 1024 * 1024


def main():
    size = int(float(sys.argv[1]) * 1024 * 1024)
    rng = random.Random(20261222)
    # Written a block at a time; the blocks of the first 64 MB are kept to be written again.
    cp1251 = open(sys.argv[2], "wb")
    utf8 = open(sys.argv[3], "wb") if len(sys.argv) > 3 else None
    total, chapter = 0, 0
    pending, kept = [], []
    while total < size:
        if total >= UNIQUE_BYTES:
            for lines, a, b in kept:
                if total >= size:
                    break
                cp1251.write(a)
                if utf8:
                    utf8.write(b)
                total += lines
            continue
        if rng.random() < 0.04:
            chapter += 1
            if rng.random() < 0.5:
                block = ["", "%s %d" % (rng.choice(HEADINGS), chapter), ""]
            else:
                block = ["          %s %d" % (rng.choice(HEADINGS), chapter)]
        else:
            block = paragraph_lines(rng)
            if rng.random() < 0.2:
                block.append("")
        for line in block:
            pending.append(line)
            total += len(line) + 2
        if len(pending) > 10000 or total >= size or total >= UNIQUE_BYTES:
            chunk = "\r\n".join(pending) + "\r\n"
            a = chunk.encode("cp1251")
            b = chunk.replace("\r\n", "\n").encode("utf-8") if utf8 else b""
            cp1251.write(a)
            if utf8:
                utf8.write(b)
            kept.append((sum(len(line) + 2 for line in pending), a, b))
            pending = []
    cp1251.close()
    if utf8:
        utf8.close()


if __name__ == "__main__":
    main()
