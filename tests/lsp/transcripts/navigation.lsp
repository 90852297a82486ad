# Hover, definition, references and rename on one analysed document.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/nav.kest","languageId":"kest","version":1,"text":"{{file:navigation.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/nav.kest", "diagnostics": []}}
# A builtin function, a user struct with type parameters, a user function, a keyword, a blank line.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":10,"character":16}}}
<-- {"jsonrpc": "2.0", "id": 1, "result": {"contents": {"kind": "markdown", "value": "```kest\nfn len(s: string) -> i32\n```\n\nReturns length of string or collection"}}}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":0,"character":9}}}
<-- {"jsonrpc": "2.0", "id": 2, "result": {"contents": {"kind": "markdown", "value": "```kest\nstruct Pair<A, B> {\n    a: A,\n    b: B,\n}\n```"}}}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":11,"character":17}}}
<-- {"jsonrpc": "2.0", "id": 3, "result": {"contents": {"kind": "markdown", "value": "```kest\nfn area(r: f32) -> f32\n```"}}}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":9,"character":1}}}
<-- {"jsonrpc": "2.0", "id": 4, "result": {"contents": {"kind": "markdown", "value": "**fn**\n\nFunction declaration keyword"}}}
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":4,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 5, "result": null}
# Definition of a function from its call.
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":11,"character":18}}}
<-- {"jsonrpc": "2.0", "id": 6, "result": {"uri": "file:///w/nav.kest", "range": {"start": {"line": 5, "character": 3}, "end": {"line": 5, "character": 7}}}}
# References with and without the declaration; the use inside "{total}" is found.
--> {"jsonrpc":"2.0","id":7,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":11,"character":9},"context":{"includeDeclaration":true}}}
<-- {"jsonrpc":"2.0","id":7,"result":[{"uri":"file:///w/nav.kest","range":{"start":{"line":11,"character":8},"end":{"line":11,"character":13}}},{"uri":"file:///w/nav.kest","range":{"start":{"line":12,"character":21},"end":{"line":12,"character":26}}}]}
--> {"jsonrpc":"2.0","id":8,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":11,"character":9},"context":{"includeDeclaration":false}}}
<-- {"jsonrpc":"2.0","id":8,"result":[{"uri":"file:///w/nav.kest","range":{"start":{"line":12,"character":21},"end":{"line":12,"character":26}}}]}
# Rename edits the declaration and the name inside the interpolation; a bad name gets an error.
--> {"jsonrpc":"2.0","id":9,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":10,"character":9},"newName":"label"}}
<-- {"jsonrpc":"2.0","id":9,"result":{"changes":{"file:///w/nav.kest":[{"range":{"start":{"line":10,"character":8},"end":{"line":10,"character":12}},"newText":"label"},{"range":{"start":{"line":12,"character":14},"end":{"line":12,"character":18}},"newText":"label"}]}}}
--> {"jsonrpc":"2.0","id":10,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/nav.kest"},"position":{"line":10,"character":9},"newName":"9lives"}}
<-- {"jsonrpc":"2.0","id":10,"error":{"code":-32602,"message":"'9lives' is not a valid name"}}
