# Members told apart by kind: a getter and the field it reads, and a trait's method
# reached through `self` in a default body and through a bound in a where clause.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/getter.kest","languageId":"kest","version":1,"text":"{{file:members/getter.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/getter.kest", "diagnostics": []}}
# The field's references hold the literal and the plain reads, never the calls.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///w/getter.kest"},"position":{"line":1,"character":4},"context":{"includeDeclaration":true}}}
<-- {"jsonrpc":"2.0","id":1,"result":[{"uri":"file:///w/getter.kest","range":{"start":{"line":1,"character":4},"end":{"line":1,"character":8}}},{"uri":"file:///w/getter.kest","range":{"start":{"line":6,"character":20},"end":{"line":6,"character":24}}},{"uri":"file:///w/getter.kest","range":{"start":{"line":11,"character":18},"end":{"line":11,"character":22}}},{"uri":"file:///w/getter.kest","range":{"start":{"line":13,"character":16},"end":{"line":13,"character":20}}}]}
# Renaming the getter from a call leaves the field alone.
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/getter.kest"},"position":{"line":12,"character":15},"newName":"label"}}
<-- {"jsonrpc":"2.0","id":2,"result":{"changes":{"file:///w/getter.kest":[{"range":{"start":{"line":5,"character":7},"end":{"line":5,"character":11}},"newText":"label"},{"range":{"start":{"line":12,"character":14},"end":{"line":12,"character":18}},"newText":"label"},{"range":{"start":{"line":13,"character":30},"end":{"line":13,"character":34}},"newText":"label"}]}}}
# The field's declaration is no function; a call shows the method.
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/getter.kest"},"position":{"line":1,"character":5}}}
<-- {"jsonrpc": "2.0", "id": 3, "result": null}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/getter.kest"},"position":{"line":12,"character":15}}}
<-- {"jsonrpc": "2.0", "id": 4, "result": {"contents": {"kind": "markdown", "value": "```kest\nfn name(&self) -> string\n```"}}}
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/animals.kest","languageId":"kest","version":1,"text":"{{file:members/animals.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/animals.kest", "diagnostics": []}}
# From the call in the trait's default body: the trait, both impls and the call
# through the where bound.
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/animals.kest"},"position":{"line":4,"character":22},"newName":"noise"}}
<-- {"jsonrpc":"2.0","id":5,"result":{"changes":{"file:///w/animals.kest":[{"range":{"start":{"line":2,"character":7},"end":{"line":2,"character":12}},"newText":"noise"},{"range":{"start":{"line":4,"character":21},"end":{"line":4,"character":26}},"newText":"noise"},{"range":{"start":{"line":21,"character":7},"end":{"line":21,"character":12}},"newText":"noise"},{"range":{"start":{"line":30,"character":7},"end":{"line":30,"character":12}},"newText":"noise"},{"range":{"start":{"line":40,"character":13},"end":{"line":40,"character":18}},"newText":"noise"}]}}}
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///w/animals.kest"},"position":{"line":40,"character":14}}}
<-- {"jsonrpc": "2.0", "id": 6, "result": {"uri": "file:///w/animals.kest", "range": {"start": {"line": 2, "character": 7}, "end": {"line": 2, "character": 12}}}}
--> {"jsonrpc":"2.0","id":7,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 7, "result": null}
--> {"jsonrpc":"2.0","method":"exit"}
exit 0
