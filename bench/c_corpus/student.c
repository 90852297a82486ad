// Student-style C for bench/editor_latency.py: the shape of the kest corpus in C
// (records, enums, long functions with many locals, loops, switches, strings).
// bench/editor_documents.py repeats it with its top-level names renamed per copy.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_STUDENTS 64
#define MAX_NAME 32
#define MAX_ITEMS 128
#define MAX_LINE 256
#define GRID_W 24
#define GRID_H 16

enum Grade {
    GRADE_A,
    GRADE_B,
    GRADE_C,
    GRADE_D,
    GRADE_F,
};

enum Category {
    CAT_FOOD = 1,
    CAT_TOOL = 2,
    CAT_TOY = 3,
    CAT_BOOK = 4,
};

enum TokenKind {
    TOK_NUMBER,
    TOK_PLUS,
    TOK_MINUS,
    TOK_STAR,
    TOK_SLASH,
    TOK_LPAREN,
    TOK_RPAREN,
    TOK_END,
    TOK_ERROR,
};

enum Direction {
    DIR_NORTH,
    DIR_EAST,
    DIR_SOUTH,
    DIR_WEST,
};

struct Student {
    char name[MAX_NAME];
    int id;
    double scores[5];
    int score_count;
    enum Grade grade;
};

struct Item {
    char name[MAX_NAME];
    double price;
    int count;
    enum Category category;
    int age;
};

struct Account {
    char owner[MAX_NAME];
    long balance;
    int transactions;
    int frozen;
};

struct Token {
    enum TokenKind kind;
    double value;
    int position;
};

struct Lexer {
    const char *text;
    int position;
    int length;
};

struct Point {
    int x;
    int y;
};

struct Robot {
    struct Point at;
    enum Direction facing;
    int steps;
    int turns;
};

struct Date {
    int year;
    int month;
    int day;
};

struct Stack {
    int values[MAX_ITEMS];
    int top;
};

struct Queue {
    int values[MAX_ITEMS];
    int head;
    int tail;
    int size;
};

static int total_operations = 0;
static const char *category_names[] = {"none", "food", "tool", "toy", "book"};
static const int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const char *grade_name(enum Grade grade) {
    switch (grade) {
    case GRADE_A:
        return "A";
    case GRADE_B:
        return "B";
    case GRADE_C:
        return "C";
    case GRADE_D:
        return "D";
    case GRADE_F:
        return "F";
    }
    return "?";
}

enum Grade grade_for(double average) {
    if (average >= 90.0) {
        return GRADE_A;
    } else if (average >= 80.0) {
        return GRADE_B;
    } else if (average >= 70.0) {
        return GRADE_C;
    } else if (average >= 60.0) {
        return GRADE_D;
    }
    return GRADE_F;
}

double student_average(const struct Student *student) {
    double sum = 0.0;
    int i;
    if (student->score_count == 0) {
        return 0.0;
    }
    for (i = 0; i < student->score_count; i++) {
        sum += student->scores[i];
    }
    return sum / student->score_count;
}

int add_student(struct Student *students, int count, const char *name, int id) {
    struct Student *student;
    if (count >= MAX_STUDENTS) {
        printf("class is full, %s not added\n", name);
        return count;
    }
    student = &students[count];
    strncpy(student->name, name, MAX_NAME - 1);
    student->name[MAX_NAME - 1] = '\0';
    student->id = id;
    student->score_count = 0;
    student->grade = GRADE_F;
    total_operations++;
    return count + 1;
}

int add_score(struct Student *student, double score) {
    if (student->score_count >= 5) {
        return 0;
    }
    if (score < 0.0 || score > 100.0) {
        printf("score %.1f out of range for %s\n", score, student->name);
        return 0;
    }
    student->scores[student->score_count] = score;
    student->score_count++;
    return 1;
}

void gradebook_report(struct Student *students, int count) {
    int i;
    int j;
    int best_index = -1;
    int worst_index = -1;
    double best = -1.0;
    double worst = 101.0;
    double class_sum = 0.0;
    int grade_counts[5] = {0, 0, 0, 0, 0};
    int passing = 0;
    int failing = 0;
    char line[MAX_LINE];
    int written;

    for (i = 0; i < count; i++) {
        double average = student_average(&students[i]);
        students[i].grade = grade_for(average);
        grade_counts[students[i].grade]++;
        class_sum += average;
        if (average > best) {
            best = average;
            best_index = i;
        }
        if (average < worst) {
            worst = average;
            worst_index = i;
        }
        switch (students[i].grade) {
        case GRADE_A:
        case GRADE_B:
        case GRADE_C:
            passing++;
            break;
        case GRADE_D:
            if (students[i].score_count >= 4) {
                passing++;
            } else {
                failing++;
            }
            break;
        case GRADE_F:
            failing++;
            break;
        }
        written = snprintf(line, sizeof line, "%-12s %3d", students[i].name, students[i].id);
        for (j = 0; j < students[i].score_count && written < MAX_LINE - 8; j++) {
            written += snprintf(line + written, sizeof line - written, " %5.1f", students[i].scores[j]);
        }
        printf("%s  avg %.2f grade %s\n", line, average, grade_name(students[i].grade));
    }
    if (count > 0) {
        printf("class average %.2f\n", class_sum / count);
    }
    if (best_index >= 0) {
        printf("best: %s (%.2f)\n", students[best_index].name, best);
    }
    if (worst_index >= 0) {
        printf("worst: %s (%.2f)\n", students[worst_index].name, worst);
    }
    for (i = 0; i < 5; i++) {
        printf("%s: %d\n", grade_name((enum Grade)i), grade_counts[i]);
    }
    printf("passing %d, failing %d\n", passing, failing);
}

void sort_students(struct Student *students, int count) {
    int i;
    int j;
    int swapped;
    struct Student temp;
    for (i = 0; i < count - 1; i++) {
        swapped = 0;
        for (j = 0; j < count - 1 - i; j++) {
            if (student_average(&students[j]) < student_average(&students[j + 1])) {
                temp = students[j];
                students[j] = students[j + 1];
                students[j + 1] = temp;
                swapped = 1;
            }
        }
        if (!swapped) {
            break;
        }
    }
}

void gradebook_main(void) {
    struct Student students[MAX_STUDENTS];
    int count = 0;
    int i;
    double base = 55.0;
    count = add_student(students, count, "ada", 1);
    count = add_student(students, count, "brian", 2);
    count = add_student(students, count, "chen", 3);
    count = add_student(students, count, "dora", 4);
    count = add_student(students, count, "emil", 5);
    for (i = 0; i < count; i++) {
        add_score(&students[i], base + i * 7.5);
        add_score(&students[i], base + i * 6.0 + 3.0);
        add_score(&students[i], base + (i % 3) * 10.0);
        if (i % 2 == 0) {
            add_score(&students[i], 88.0 - i);
        }
    }
    add_score(&students[0], 120.0);
    sort_students(students, count);
    gradebook_report(students, count);
}

double stock_value(const struct Item *items, int count) {
    double total = 0.0;
    int i;
    for (i = 0; i < count; i++) {
        total += items[i].price * items[i].count;
    }
    return total;
}

int restock(struct Item *items, int count, const char *name, int amount) {
    int i;
    for (i = 0; i < count; i++) {
        if (strcmp(items[i].name, name) == 0) {
            items[i].count += amount;
            return 1;
        }
    }
    return 0;
}

int find_item(const struct Item *items, int count, const char *name) {
    int low = 0;
    int high = count - 1;
    int middle;
    int order;
    while (low <= high) {
        middle = (low + high) / 2;
        order = strcmp(items[middle].name, name);
        if (order == 0) {
            return middle;
        } else if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

void inventory_main(void) {
    struct Item items[MAX_ITEMS];
    int count = 0;
    int i;
    int cheap = 0;
    int per_category[5] = {0, 0, 0, 0, 0};
    double value;
    double most_expensive = 0.0;
    const char *most_expensive_name = "none";
    char label[MAX_LINE];

    strcpy(items[count].name, "apple");
    items[count].price = 0.5;
    items[count].count = 40;
    items[count].category = CAT_FOOD;
    items[count].age = 0;
    count++;
    strcpy(items[count].name, "ball");
    items[count].price = 4.25;
    items[count].count = 10;
    items[count].category = CAT_TOY;
    items[count].age = 3;
    count++;
    strcpy(items[count].name, "hammer");
    items[count].price = 12.0;
    items[count].count = 3;
    items[count].category = CAT_TOOL;
    items[count].age = 0;
    count++;
    strcpy(items[count].name, "novel");
    items[count].price = 9.99;
    items[count].count = 7;
    items[count].category = CAT_BOOK;
    items[count].age = 12;
    count++;

    if (!restock(items, count, "hammer", 2)) {
        printf("no hammer\n");
    }
    value = stock_value(items, count);
    printf("stock is worth %.2f\n", value);
    for (i = 0; i < count; i++) {
        switch (items[i].category) {
        case CAT_FOOD:
            snprintf(label, sizeof label, "%s", category_names[CAT_FOOD]);
            break;
        case CAT_TOY:
            snprintf(label, sizeof label, "toy for age %d", items[i].age);
            break;
        case CAT_TOOL:
        case CAT_BOOK:
            snprintf(label, sizeof label, "%s", category_names[items[i].category]);
            break;
        default:
            snprintf(label, sizeof label, "unknown");
            break;
        }
        printf("%s (%s): %d\n", items[i].name, label, items[i].count);
        per_category[items[i].category]++;
        if (items[i].price < 5.0) {
            cheap++;
        }
        if (items[i].price > most_expensive) {
            most_expensive = items[i].price;
            most_expensive_name = items[i].name;
        }
    }
    printf("%d cheap items, most expensive %s\n", cheap, most_expensive_name);
    for (i = 1; i < 5; i++) {
        printf("%s: %d\n", category_names[i], per_category[i]);
    }
    i = find_item(items, count, "hammer");
    if (i >= 0) {
        printf("hammer at %d, %d left\n", i, items[i].count);
    }
}

int deposit(struct Account *account, long amount) {
    if (account->frozen || amount <= 0) {
        return 0;
    }
    account->balance += amount;
    account->transactions++;
    return 1;
}

int withdraw(struct Account *account, long amount) {
    if (account->frozen || amount <= 0 || amount > account->balance) {
        return 0;
    }
    account->balance -= amount;
    account->transactions++;
    return 1;
}

int transfer(struct Account *from, struct Account *to, long amount) {
    if (!withdraw(from, amount)) {
        return 0;
    }
    if (!deposit(to, amount)) {
        deposit(from, amount);
        return 0;
    }
    return 1;
}

void bank_main(void) {
    struct Account accounts[3];
    int i;
    int day;
    int failed = 0;
    long interest;
    long total = 0;
    const char *owners[] = {"maria", "jon", "lee"};
    for (i = 0; i < 3; i++) {
        strcpy(accounts[i].owner, owners[i]);
        accounts[i].balance = 1000 * (i + 1);
        accounts[i].transactions = 0;
        accounts[i].frozen = 0;
    }
    for (day = 1; day <= 30; day++) {
        if (day % 7 == 0) {
            if (!transfer(&accounts[0], &accounts[1], 250)) {
                failed++;
            }
        }
        if (day % 5 == 0) {
            if (!withdraw(&accounts[2], 400)) {
                failed++;
            }
        }
        if (day == 15) {
            accounts[1].frozen = 1;
        }
        if (day == 20) {
            accounts[1].frozen = 0;
        }
        if (day % 10 == 0) {
            for (i = 0; i < 3; i++) {
                interest = accounts[i].balance / 100;
                deposit(&accounts[i], interest);
            }
        }
    }
    for (i = 0; i < 3; i++) {
        printf("%s: %ld after %d transactions\n", accounts[i].owner, accounts[i].balance, accounts[i].transactions);
        total += accounts[i].balance;
    }
    printf("total %ld, %d failed\n", total, failed);
}

void skip_spaces(struct Lexer *lexer) {
    while (lexer->position < lexer->length && isspace((unsigned char)lexer->text[lexer->position])) {
        lexer->position++;
    }
}

struct Token next_token(struct Lexer *lexer) {
    struct Token token;
    char c;
    double value = 0.0;
    double scale = 0.1;
    int seen_dot = 0;
    skip_spaces(lexer);
    token.position = lexer->position;
    token.value = 0.0;
    if (lexer->position >= lexer->length) {
        token.kind = TOK_END;
        return token;
    }
    c = lexer->text[lexer->position];
    if (isdigit((unsigned char)c) || c == '.') {
        while (lexer->position < lexer->length) {
            c = lexer->text[lexer->position];
            if (isdigit((unsigned char)c)) {
                if (seen_dot) {
                    value += (c - '0') * scale;
                    scale /= 10.0;
                } else {
                    value = value * 10.0 + (c - '0');
                }
            } else if (c == '.' && !seen_dot) {
                seen_dot = 1;
            } else {
                break;
            }
            lexer->position++;
        }
        token.kind = TOK_NUMBER;
        token.value = value;
        return token;
    }
    lexer->position++;
    switch (c) {
    case '+':
        token.kind = TOK_PLUS;
        break;
    case '-':
        token.kind = TOK_MINUS;
        break;
    case '*':
        token.kind = TOK_STAR;
        break;
    case '/':
        token.kind = TOK_SLASH;
        break;
    case '(':
        token.kind = TOK_LPAREN;
        break;
    case ')':
        token.kind = TOK_RPAREN;
        break;
    default:
        token.kind = TOK_ERROR;
        break;
    }
    return token;
}

int evaluate(const char *text, double *result) {
    struct Lexer lexer;
    struct Token token;
    double values[MAX_ITEMS];
    int operators[MAX_ITEMS];
    int value_top = 0;
    int operator_top = 0;
    int expect_value = 1;
    int op;
    double right;
    double left;
    int precedence;
    lexer.text = text;
    lexer.position = 0;
    lexer.length = (int)strlen(text);
    for (;;) {
        token = next_token(&lexer);
        if (token.kind == TOK_ERROR) {
            printf("bad character at %d\n", token.position);
            return 0;
        }
        if (token.kind == TOK_NUMBER) {
            if (!expect_value || value_top >= MAX_ITEMS) {
                return 0;
            }
            values[value_top++] = token.value;
            expect_value = 0;
            continue;
        }
        if (token.kind == TOK_LPAREN) {
            operators[operator_top++] = TOK_LPAREN;
            continue;
        }
        precedence = (token.kind == TOK_STAR || token.kind == TOK_SLASH) ? 2 : 1;
        while (operator_top > 0 && operators[operator_top - 1] != TOK_LPAREN) {
            op = operators[operator_top - 1];
            if (token.kind != TOK_END && token.kind != TOK_RPAREN &&
                ((op == TOK_STAR || op == TOK_SLASH) ? 2 : 1) < precedence) {
                break;
            }
            if (value_top < 2) {
                return 0;
            }
            right = values[--value_top];
            left = values[--value_top];
            switch (op) {
            case TOK_PLUS:
                values[value_top++] = left + right;
                break;
            case TOK_MINUS:
                values[value_top++] = left - right;
                break;
            case TOK_STAR:
                values[value_top++] = left * right;
                break;
            case TOK_SLASH:
                if (right == 0.0) {
                    printf("division by zero\n");
                    return 0;
                }
                values[value_top++] = left / right;
                break;
            default:
                return 0;
            }
            operator_top--;
        }
        if (token.kind == TOK_RPAREN) {
            if (operator_top == 0) {
                return 0;
            }
            operator_top--;
            continue;
        }
        if (token.kind == TOK_END) {
            break;
        }
        operators[operator_top++] = token.kind;
        expect_value = 1;
    }
    if (value_top != 1 || operator_top != 0) {
        return 0;
    }
    *result = values[0];
    total_operations++;
    return 1;
}

void calculator_main(void) {
    const char *inputs[] = {"1 + 2 * 3", "(1 + 2) * 3", "10 / 4 - 0.5", "2 * (3 + 4) * 5", "7 / 0", "3 + x"};
    int count = (int)(sizeof inputs / sizeof inputs[0]);
    int i;
    int good = 0;
    double result;
    for (i = 0; i < count; i++) {
        if (evaluate(inputs[i], &result)) {
            printf("%s = %g\n", inputs[i], result);
            good++;
        } else {
            printf("%s: error\n", inputs[i]);
        }
    }
    printf("%d of %d evaluated\n", good, count);
}

int count_words(const char *text, int *longest) {
    int words = 0;
    int in_word = 0;
    int length = 0;
    int i;
    *longest = 0;
    for (i = 0; text[i] != '\0'; i++) {
        if (isalpha((unsigned char)text[i]) || text[i] == '\'') {
            if (!in_word) {
                words++;
                in_word = 1;
                length = 0;
            }
            length++;
            if (length > *longest) {
                *longest = length;
            }
        } else {
            in_word = 0;
        }
    }
    return words;
}

void caesar(const char *input, char *output, int shift) {
    int i;
    char c;
    for (i = 0; input[i] != '\0'; i++) {
        c = input[i];
        if (c >= 'a' && c <= 'z') {
            output[i] = (char)('a' + (c - 'a' + shift + 26) % 26);
        } else if (c >= 'A' && c <= 'Z') {
            output[i] = (char)('A' + (c - 'A' + shift + 26) % 26);
        } else {
            output[i] = c;
        }
    }
    output[i] = '\0';
}

int run_length(const char *input, char *output, int capacity) {
    int i = 0;
    int out = 0;
    int run;
    char c;
    while (input[i] != '\0') {
        c = input[i];
        run = 1;
        while (input[i + run] == c && run < 9) {
            run++;
        }
        if (out + 2 >= capacity) {
            return -1;
        }
        output[out++] = (char)('0' + run);
        output[out++] = c;
        i += run;
    }
    output[out] = '\0';
    return out;
}

int is_palindrome(const char *text) {
    int left = 0;
    int right = (int)strlen(text) - 1;
    while (left < right) {
        while (left < right && !isalnum((unsigned char)text[left])) {
            left++;
        }
        while (left < right && !isalnum((unsigned char)text[right])) {
            right--;
        }
        if (tolower((unsigned char)text[left]) != tolower((unsigned char)text[right])) {
            return 0;
        }
        left++;
        right--;
    }
    return 1;
}

void text_main(void) {
    const char *sentences[] = {
        "the quick brown fox jumps over the lazy dog",
        "A man, a plan, a canal: Panama",
        "aaabbbcccd",
        "don't panic",
    };
    int count = (int)(sizeof sentences / sizeof sentences[0]);
    int i;
    int j;
    int words;
    int longest;
    int letters[26];
    int vowels;
    int consonants;
    int encoded;
    char shifted[MAX_LINE];
    char back[MAX_LINE];
    char packed[MAX_LINE];
    char upper[MAX_LINE];
    for (i = 0; i < count; i++) {
        memset(letters, 0, sizeof letters);
        vowels = 0;
        consonants = 0;
        words = count_words(sentences[i], &longest);
        for (j = 0; sentences[i][j] != '\0'; j++) {
            char c = (char)tolower((unsigned char)sentences[i][j]);
            if (c < 'a' || c > 'z') {
                continue;
            }
            letters[c - 'a']++;
            switch (c) {
            case 'a':
            case 'e':
            case 'i':
            case 'o':
            case 'u':
                vowels++;
                break;
            default:
                consonants++;
                break;
            }
        }
        caesar(sentences[i], shifted, 3);
        caesar(shifted, back, -3);
        encoded = run_length(sentences[i], packed, MAX_LINE);
        for (j = 0; sentences[i][j] != '\0' && j < MAX_LINE - 1; j++) {
            upper[j] = (char)toupper((unsigned char)sentences[i][j]);
        }
        upper[j] = '\0';
        printf("\"%s\": %d words, longest %d, %d vowels, %d consonants\n", sentences[i], words, longest, vowels,
               consonants);
        printf("  shifted \"%s\", back %s\n", shifted, strcmp(back, sentences[i]) == 0 ? "same" : "different");
        printf("  packed %d \"%s\", upper \"%s\", palindrome %s\n", encoded, packed, upper,
               is_palindrome(sentences[i]) ? "yes" : "no");
        for (j = 0; j < 26; j++) {
            if (letters[j] > 2) {
                printf("  %c appears %d times\n", 'a' + j, letters[j]);
            }
        }
    }
}

int neighbours(int grid[GRID_H][GRID_W], int row, int column) {
    int count = 0;
    int dr;
    int dc;
    int r;
    int c;
    for (dr = -1; dr <= 1; dr++) {
        for (dc = -1; dc <= 1; dc++) {
            if (dr == 0 && dc == 0) {
                continue;
            }
            r = (row + dr + GRID_H) % GRID_H;
            c = (column + dc + GRID_W) % GRID_W;
            count += grid[r][c];
        }
    }
    return count;
}

void life_main(void) {
    int grid[GRID_H][GRID_W];
    int next[GRID_H][GRID_W];
    int generation;
    int row;
    int column;
    int alive;
    int born;
    int died;
    int n;
    memset(grid, 0, sizeof grid);
    grid[1][2] = 1;
    grid[2][3] = 1;
    grid[3][1] = 1;
    grid[3][2] = 1;
    grid[3][3] = 1;
    grid[8][10] = 1;
    grid[8][11] = 1;
    grid[8][12] = 1;
    for (generation = 0; generation < 12; generation++) {
        alive = 0;
        born = 0;
        died = 0;
        for (row = 0; row < GRID_H; row++) {
            for (column = 0; column < GRID_W; column++) {
                n = neighbours(grid, row, column);
                if (grid[row][column]) {
                    next[row][column] = (n == 2 || n == 3);
                    if (!next[row][column]) {
                        died++;
                    }
                } else {
                    next[row][column] = (n == 3);
                    if (next[row][column]) {
                        born++;
                    }
                }
                alive += next[row][column];
            }
        }
        memcpy(grid, next, sizeof grid);
        printf("generation %d: %d alive, %d born, %d died\n", generation, alive, born, died);
    }
    for (row = 0; row < GRID_H; row++) {
        for (column = 0; column < GRID_W; column++) {
            putchar(grid[row][column] ? '#' : '.');
        }
        putchar('\n');
    }
}

void turn_robot(struct Robot *robot, char command) {
    switch (command) {
    case 'L':
        robot->facing = (enum Direction)((robot->facing + 3) % 4);
        robot->turns++;
        break;
    case 'R':
        robot->facing = (enum Direction)((robot->facing + 1) % 4);
        robot->turns++;
        break;
    default:
        break;
    }
}

void move_robot(struct Robot *robot, int distance) {
    switch (robot->facing) {
    case DIR_NORTH:
        robot->at.y += distance;
        break;
    case DIR_EAST:
        robot->at.x += distance;
        break;
    case DIR_SOUTH:
        robot->at.y -= distance;
        break;
    case DIR_WEST:
        robot->at.x -= distance;
        break;
    }
    robot->steps += distance;
}

void robot_main(void) {
    const char *program = "F3 R F2 L F5 L L F1 R F4 R F2";
    struct Robot robot;
    struct Point visited[MAX_ITEMS];
    int visited_count = 0;
    int i = 0;
    int distance;
    int manhattan;
    int farthest = 0;
    int crossings = 0;
    int k;
    robot.at.x = 0;
    robot.at.y = 0;
    robot.facing = DIR_NORTH;
    robot.steps = 0;
    robot.turns = 0;
    while (program[i] != '\0') {
        char c = program[i];
        if (c == ' ') {
            i++;
            continue;
        }
        if (c == 'F') {
            distance = 0;
            i++;
            while (isdigit((unsigned char)program[i])) {
                distance = distance * 10 + (program[i] - '0');
                i++;
            }
            move_robot(&robot, distance);
            for (k = 0; k < visited_count; k++) {
                if (visited[k].x == robot.at.x && visited[k].y == robot.at.y) {
                    crossings++;
                }
            }
            if (visited_count < MAX_ITEMS) {
                visited[visited_count++] = robot.at;
            }
        } else {
            turn_robot(&robot, c);
            i++;
        }
        manhattan = abs(robot.at.x) + abs(robot.at.y);
        if (manhattan > farthest) {
            farthest = manhattan;
        }
    }
    printf("robot at (%d, %d) facing %d after %d steps and %d turns\n", robot.at.x, robot.at.y, (int)robot.facing,
           robot.steps, robot.turns);
    printf("farthest %d, crossed its path %d times\n", farthest, crossings);
}

int is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int month_length(int year, int month) {
    if (month == 2 && is_leap(year)) {
        return 29;
    }
    return days_in_month[month - 1];
}

int day_of_year(struct Date date) {
    int total = 0;
    int month;
    for (month = 1; month < date.month; month++) {
        total += month_length(date.year, month);
    }
    return total + date.day;
}

struct Date add_days(struct Date date, int days) {
    while (days > 0) {
        int left = month_length(date.year, date.month) - date.day;
        if (days <= left) {
            date.day += days;
            break;
        }
        days -= left + 1;
        date.day = 1;
        date.month++;
        if (date.month > 12) {
            date.month = 1;
            date.year++;
        }
    }
    return date;
}

int parse_date(const char *text, struct Date *date) {
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    int i;
    for (i = 0; text[i] != '\0'; i++) {
        if (isdigit((unsigned char)text[i])) {
            parts[part] = parts[part] * 10 + (text[i] - '0');
            digits++;
        } else if (text[i] == '-' && digits > 0 && part < 2) {
            part++;
            digits = 0;
        } else {
            return 0;
        }
    }
    if (part != 2 || digits == 0) {
        return 0;
    }
    date->year = parts[0];
    date->month = parts[1];
    date->day = parts[2];
    if (date->month < 1 || date->month > 12) {
        return 0;
    }
    return date->day >= 1 && date->day <= month_length(date->year, date->month);
}

void calendar_main(void) {
    const char *inputs[] = {"2024-02-28", "2023-12-31", "2024-13-01", "2000-02-29", "1900-02-29", "2024-7-4"};
    int count = (int)(sizeof inputs / sizeof inputs[0]);
    int i;
    int valid = 0;
    int leap_years = 0;
    int year;
    struct Date date;
    struct Date later;
    for (i = 0; i < count; i++) {
        if (!parse_date(inputs[i], &date)) {
            printf("%s is not a date\n", inputs[i]);
            continue;
        }
        valid++;
        later = add_days(date, 45);
        printf("%s is day %d; 45 days later is %04d-%02d-%02d\n", inputs[i], day_of_year(date), later.year,
               later.month, later.day);
    }
    for (year = 1900; year <= 2024; year++) {
        if (is_leap(year)) {
            leap_years++;
        }
    }
    printf("%d valid dates, %d leap years since 1900\n", valid, leap_years);
}

void stack_push(struct Stack *stack, int value) {
    if (stack->top < MAX_ITEMS) {
        stack->values[stack->top++] = value;
    }
}

int stack_pop(struct Stack *stack, int *value) {
    if (stack->top == 0) {
        return 0;
    }
    *value = stack->values[--stack->top];
    return 1;
}

void queue_push(struct Queue *queue, int value) {
    if (queue->size == MAX_ITEMS) {
        return;
    }
    queue->values[queue->tail] = value;
    queue->tail = (queue->tail + 1) % MAX_ITEMS;
    queue->size++;
}

int queue_pop(struct Queue *queue, int *value) {
    if (queue->size == 0) {
        return 0;
    }
    *value = queue->values[queue->head];
    queue->head = (queue->head + 1) % MAX_ITEMS;
    queue->size--;
    return 1;
}

int balanced(const char *text) {
    struct Stack stack;
    int i;
    int open;
    stack.top = 0;
    for (i = 0; text[i] != '\0'; i++) {
        switch (text[i]) {
        case '(':
        case '[':
        case '{':
            stack_push(&stack, text[i]);
            break;
        case ')':
            if (!stack_pop(&stack, &open) || open != '(') {
                return 0;
            }
            break;
        case ']':
            if (!stack_pop(&stack, &open) || open != '[') {
                return 0;
            }
            break;
        case '}':
            if (!stack_pop(&stack, &open) || open != '{') {
                return 0;
            }
            break;
        default:
            break;
        }
    }
    return stack.top == 0;
}

void collections_main(void) {
    const char *inputs[] = {"(a[b]{c})", "((]", "{[()()]}", "(((", ""};
    int count = (int)(sizeof inputs / sizeof inputs[0]);
    struct Queue queue;
    struct Stack stack;
    int i;
    int value;
    int sum = 0;
    int popped = 0;
    queue.head = 0;
    queue.tail = 0;
    queue.size = 0;
    stack.top = 0;
    for (i = 0; i < count; i++) {
        printf("\"%s\" is %s\n", inputs[i], balanced(inputs[i]) ? "balanced" : "not balanced");
    }
    for (i = 1; i <= 20; i++) {
        if (i % 3 == 0) {
            queue_push(&queue, i);
        } else {
            stack_push(&stack, i);
        }
    }
    while (queue_pop(&queue, &value)) {
        sum += value;
        popped++;
    }
    while (stack_pop(&stack, &value)) {
        sum -= value;
        popped++;
    }
    printf("popped %d values, sum %d\n", popped, sum);
}

void fizzbuzz_main(void) {
    int i;
    int fizz = 0;
    int buzz = 0;
    int both = 0;
    char line[MAX_LINE];
    for (i = 1; i <= 30; i++) {
        line[0] = '\0';
        if (i % 3 == 0) {
            strcat(line, "Fizz");
        }
        if (i % 5 == 0) {
            strcat(line, "Buzz");
        }
        if (line[0] == '\0') {
            snprintf(line, sizeof line, "%d", i);
        } else if (strcmp(line, "FizzBuzz") == 0) {
            both++;
        } else if (line[0] == 'F') {
            fizz++;
        } else {
            buzz++;
        }
        printf("%s\n", line);
    }
    printf("fizz %d, buzz %d, both %d\n", fizz, buzz, both);
}

void primes_main(void) {
    int sieve[1000];
    int i;
    int j;
    int count = 0;
    int largest_gap = 0;
    int previous = 2;
    int twins = 0;
    for (i = 0; i < 1000; i++) {
        sieve[i] = 1;
    }
    sieve[0] = 0;
    sieve[1] = 0;
    for (i = 2; i * i < 1000; i++) {
        if (!sieve[i]) {
            continue;
        }
        for (j = i * i; j < 1000; j += i) {
            sieve[j] = 0;
        }
    }
    for (i = 2; i < 1000; i++) {
        if (!sieve[i]) {
            continue;
        }
        count++;
        if (i - previous > largest_gap) {
            largest_gap = i - previous;
        }
        if (i - previous == 2) {
            twins++;
        }
        previous = i;
    }
    printf("%d primes below 1000, largest gap %d, %d twin pairs\n", count, largest_gap, twins);
}

void matrix_main(void) {
    double a[4][4];
    double b[4][4];
    double product[4][4];
    double trace = 0.0;
    double largest = 0.0;
    int row;
    int column;
    int k;
    int symmetric = 1;
    for (row = 0; row < 4; row++) {
        for (column = 0; column < 4; column++) {
            a[row][column] = row + column;
            b[row][column] = (row == column) ? 2.0 : 0.5;
        }
    }
    for (row = 0; row < 4; row++) {
        for (column = 0; column < 4; column++) {
            product[row][column] = 0.0;
            for (k = 0; k < 4; k++) {
                product[row][column] += a[row][k] * b[k][column];
            }
            if (product[row][column] > largest) {
                largest = product[row][column];
            }
        }
        trace += product[row][row];
    }
    for (row = 0; row < 4; row++) {
        for (column = 0; column < row; column++) {
            if (product[row][column] != product[column][row]) {
                symmetric = 0;
            }
        }
        printf("%6.2f %6.2f %6.2f %6.2f\n", product[row][0], product[row][1], product[row][2], product[row][3]);
    }
    printf("trace %.2f, largest %.2f, %s\n", trace, largest, symmetric ? "symmetric" : "not symmetric");
}

int main(void) {
    gradebook_main();
    inventory_main();
    bank_main();
    calculator_main();
    text_main();
    life_main();
    robot_main();
    calendar_main();
    collections_main();
    fizzbuzz_main();
    primes_main();
    matrix_main();
    printf("%d operations\n", total_operations);
    return 0;
}
