// Correct programs over the builtin library types and tasks publish nothing:
// shared counters behind Arc<Mutex<...>>, channels between tasks, Duration
// and Instant arithmetic, heaps of numbers and of ordered structs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// One correct program and the name its test is reported under. Both fields point at string
// literals, so GoogleTest may copy the struct freely and the pointers stay valid for the whole
// run.
struct CleanProgram {
    const char* name;
    const char* source;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CleanProgram. Without it a failing test would print the struct as raw bytes, which here are two
// pointers.
void PrintTo(const CleanProgram& p, std::ostream* os) { *os << p.name; }

class CleanLibraryProgram : public ::testing::TestWithParam<CleanProgram> {};

TEST_P(CleanLibraryProgram, PublishesNothing) {
    // Comparing with an empty vector, and not just testing for emptiness, makes a failure print
    // each unexpected diagnostic. The source is added so that the line and column in a diagnostic
    // can be looked up.
    EXPECT_EQ(published_diagnostics(GetParam().source), std::vector<std::string>{}) << GetParam().source;
}

// The raw strings end only at their own kest delimiter, so quotes, braces and parentheses in a
// program need no escapes. Several programs sit close to a rule that the failing cases test from
// the other side. The producer task writes &source inside its closure, so it captures the channel
// handle and not a reference. Job has an lt method, so BinaryHeap<Job> needs no order function,
// while by_name brings its own order. The function tick takes no arguments, which spawn requires
// of a function given by name.
const CleanProgram kPrograms[] = {
    {"shared_counter",
     R"kest(// Tasks count into one shared counter and hand back what they computed.
fn square_sum(n: i32) -> i32 {
    let mut total = 0
    for i in 0..n {
        total = total + i * i
    }
    return total
}

fn main() {
    let hits = Arc::new(Mutex::new(0))
    let mut tasks = Vec::new()
    for n in 1..5 {
        let mine = hits.clone()
        let task = spawn(|| {
            mine.update(|h| h + 1)
            square_sum(n)
        })
        tasks.push(task)
    }
    let mut sum = 0
    for t in tasks {
        sum = sum + t.await
    }
    let seen = hits.get()
    println("{seen} tasks, sum {sum}")
}
)kest"},
    {"pipeline_of_channels",
     R"kest(// A producer sends lines, a worker upper-cases them and passes them on.
fn produce(out: &Channel<string>, count: i32) {
    for i in 0..count {
        out.send("line {i}")
    }
    out.close()
}

fn main() {
    let raw: Channel<string> = Channel::new()
    let done: Channel<string> = Channel::new()
    let source = raw.clone()
    let producer = spawn(|| produce(&source, 3))
    let input = raw.clone()
    let output = done.clone()
    let worker = spawn(|| {
        let mut moved = 0
        while let Some(line) = input.recv() {
            output.send(line.to_upper())
            moved = moved + 1
        }
        moved
    })
    producer.await
    let count = worker.await
    println("moved {count} lines")
    while let Some(line) = done.try_recv() {
        println(line)
    }
}
)kest"},
    {"durations",
     R"kest(// Lap times added up and compared with Duration and Instant.
struct Lap {
    name: string,
    time: Duration,
}

fn slowest(laps: &Vec<Lap>) -> Duration {
    let mut worst = Duration::millis(0)
    for lap in laps.iter() {
        if lap.time.as_millis() > worst.as_millis() {
            worst = lap.time.clone()
        }
    }
    return worst
}

fn main() {
    let started = Instant::now()
    let mut laps: Vec<Lap> = Vec::new()
    laps.push(Lap { name: "first", time: Duration::seconds(62) })
    laps.push(Lap { name: "second", time: Duration::millis(59500) })
    let mut total = Duration::seconds(0)
    for lap in laps.iter() {
        total = total.plus(lap.time)
    }
    let average = total.div(2)
    let worst = slowest(&laps)
    let gap = worst.minus(average).abs()
    let secs = gap.as_secs_f64()
    println("total {total}, gap {secs} s")
    let deadline = started.plus(Duration::minutes(5))
    let left = deadline.duration_since(Instant::now())
    if left.is_negative() || started.elapsed().as_secs() > 300 {
        println("too slow")
    }
    let day = DateTime::now()
    let year = day.year()
    println("{year}: {day}")
}
)kest"},
    {"heaps",
     R"kest(// Jobs come out of a heap by priority; numbers from a min-heap.
struct Job {
    priority: i32,
    name: string,
}

impl Job {
    fn lt(&self, other: &Job) -> bool {
        return self.priority < other.priority
    }
}

fn main() {
    let mut jobs: BinaryHeap<Job> = BinaryHeap::new()
    jobs.push(Job { priority: 2, name: "mail" })
    jobs.push(Job { priority: 9, name: "backup" })
    while let Some(job) = jobs.pop() {
        println(job.name)
    }
    let mut small: BinaryHeap<i64> = BinaryHeap::new_min()
    small.push(7)
    small.push(3)
    let least = small.peek()
    let sorted = BinaryHeap::from_vec(vec![4, 1, 3])
    let size = sorted.len()
    let mut by_name = BinaryHeap::with_order(|a: Job, b: Job| a.name < b.name)
    by_name.push(Job { priority: 1, name: "z" })
    let mut pairs: BinaryHeap<(i32, string)> = BinaryHeap::new()
    pairs.push((1, "one"))
    println("{least} {size} {pairs}")
}
)kest"},
    {"boxes_and_async",
     R"kest(// A boxed trait object, a spawned function and an async function.
trait Shape {
    fn area(&self) -> f64
}

struct Square {
    side: f64,
}

impl Shape for Square {
    fn area(&self) -> f64 {
        return self.side * self.side
    }
}

fn tick() -> i32 {
    return 1
}

async fn fetch(n: i32) -> i32 {
    return n * 2
}

fn main() {
    let s: Box<dyn Shape> = Box::new(Square { side: 2.0 })
    let a = s.area()
    let t = spawn(tick)
    let got = t.await
    let doubled = fetch(got).await
    let n = HashMap::<string, i32>::new().len()
    println("{a} {doubled} {n}")
}
)kest"},
};

// The lambda turns the name field into the last part of the test name, as in
// Programs/CleanLibraryProgram.PublishesNothing/durations. GoogleTest accepts only letters, digits
// and underscores there and refuses duplicates, so a new entry needs a unique name of that form.
INSTANTIATE_TEST_SUITE_P(Programs, CleanLibraryProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<CleanProgram>& info) { return info.param.name; });

}  // namespace
}  // namespace kest::testing
