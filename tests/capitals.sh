# Sourced by the shell tests that answer questions: the quiz's questions and their capitals,
# written out here and not taken from the program, so that a wrong row in the program's bank is
# caught. The C++ tests have the same table in Capitals.h.
# shellcheck shell=bash

# The capital asked for by QUESTION, the question's text as the window shows it.
city_of() {
    case $1 in
    "What is the capital of England?") echo London ;;
    "What is the capital of Spain?") echo Madrid ;;
    "What is the capital of Germany?") echo Berlin ;;
    "What is the capital of the USA?") echo Washington ;;
    "What is the capital of Peru?") echo Lima ;;
    *) echo "no such question: '$1'" >&2; return 1 ;;
    esac
}

# The accepted answer to QUESTION, as the window's notes tell the player: the capital's first
# letter, in lower case.
answer_to() {
    local city
    city=$(city_of "$1") || return 1
    echo "${city:0:1}" | tr '[:upper:]' '[:lower:]'
}
