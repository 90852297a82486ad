# Columns count UTF-16 units of the line: two-byte letters and a four-byte emoji
# (two units) stand before the positions, and an invalid byte followed by a two-byte
# letter (one unit each) before the last line's names.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/u.kest","languageId":"kest","version":1,"text":"{{file:utf16.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/u.kest", "diagnostics": []}}
# Hover and definition on `area` in `let note = "😀 é"; let total = area(2.0)`: unit 36 is byte 40.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/u.kest"},"position":{"line":8,"character":36}}}
<-- {"jsonrpc": "2.0", "id": 1, "result": {"contents": {"kind": "markdown", "value": "```kest\nfn area(r: f32) -> f32\n```"}}}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///w/u.kest"},"position":{"line":8,"character":36}}}
<-- {"jsonrpc": "2.0", "id": 2, "result": {"uri": "file:///w/u.kest", "range": {"start": {"line": 1, "character": 3}, "end": {"line": 1, "character": 7}}}}
# Rename `count`: the edit inside "éé {count}" starts at unit 17 (byte 19), the one
# after "\xF0é" at unit 32 (byte 33).
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/u.kest"},"position":{"line":6,"character":9},"newName":"total2"}}
<-- {"jsonrpc":"2.0","id":3,"result":{"changes":{"file:///w/u.kest":[{"range":{"start":{"line":6,"character":8},"end":{"line":6,"character":13}},"newText":"total2"},{"range":{"start":{"line":7,"character":17},"end":{"line":7,"character":22}},"newText":"total2"},{"range":{"start":{"line":9,"character":32},"end":{"line":9,"character":37}},"newText":"total2"}]}}}
# References of `total`, asked for at unit 28 (byte 32).
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///w/u.kest"},"position":{"line":8,"character":28},"context":{"includeDeclaration":true}}}
<-- {"jsonrpc":"2.0","id":4,"result":[{"uri":"file:///w/u.kest","range":{"start":{"line":8,"character":27},"end":{"line":8,"character":32}}},{"uri":"file:///w/u.kest","range":{"start":{"line":9,"character":24},"end":{"line":9,"character":29}}}]}
# Semantic tokens: the first comment is 25 units long (30 bytes); on line 8 the
# string "😀 é" is 6 units and `let` after it starts at unit 23; the last string is 27 units.
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"file:///w/u.kest"}}}
<-- {"jsonrpc":"2.0","id":5,"result":{"data":[0,0,25,8,0,1,0,2,0,0,0,3,4,1,1,0,5,1,4,1,0,3,3,2,4,0,8,3,2,4,1,4,6,0,0,0,7,1,4,0,0,4,1,4,0,3,0,2,0,0,0,3,4,1,1,1,4,3,0,0,0,4,5,3,1,0,8,1,6,0,1,4,7,1,4,0,8,12,7,0,1,4,3,0,0,0,4,4,3,1,0,7,6,7,0,0,8,3,0,0,0,4,5,3,1,0,8,4,1,0,0,5,3,6,0,1,4,7,1,4,0,8,27,7,0]}}
# A syntax error after the emoji: the ")" at unit 22 (byte 25), 11 units wide.
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/u.kest","version":2},"contentChanges":[{"text":"fn main() {\n    let count = 1\n    println(\"éé {count}\")\n    let note = \"😀 é\" ) let total = 1\n}\n"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/u.kest", "diagnostics": [{"range": {"start": {"line": 3, "character": 22}, "end": {"line": 3, "character": 33}}, "severity": 1, "source": "kest", "message": "expected expression"}]}}
# The quick fix replaces the whole line: it ends at unit 21 (byte 24).
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/d.kest","version":1,"text":"fn main() {\n    background(\"é😀\")\n}\n"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/d.kest", "diagnostics": [{"range": {"start": {"line": 1, "character": 4}, "end": {"line": 1, "character": 15}}, "severity": 2, "source": "kest", "message": "drawing call outside play frame lifecycle"}]}}
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///w/d.kest"},"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},"context":{"diagnostics":[]}}}
<-- {"jsonrpc":"2.0","id":6,"result":[{"title":"Wrap drawing in every frame","kind":"quickfix","edit":{"changes":{"file:///w/d.kest":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":21}},"newText":"    every frame {\n        background(\"é😀\")\n    }"}]}}}]}
# An inlay hint after the emoji: after `n` at unit 24 (byte 26).
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/h.kest","version":1,"text":"fn main() {\n    println(\"😀\"); let n = 5\n}\n"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/h.kest", "diagnostics": [{"range": {"start": {"line": 1, "character": 23}, "end": {"line": 1, "character": 34}}, "severity": 2, "source": "kest", "message": "unused variable 'n' (prefix with '_' to silence)"}]}}
--> {"jsonrpc":"2.0","id":7,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":"file:///w/h.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":3,"character":0}}}}
<-- {"jsonrpc":"2.0","id":7,"result":[{"position":{"line":1,"character":24},"label":": i32","kind":1}]}
