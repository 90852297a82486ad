-- Rename with non-ASCII text before the name: Neovim reads every column as UTF-16
-- units, so an edit placed by byte columns would land early and corrupt the line.
local server = os.getenv('KEST_LSP_BIN')
local file = os.getenv('KEST_TEST_FILE')
vim.lsp.set_log_level(os.getenv('KEST_NVIM_LOG') or 'warn')
local WAIT_MS = 20000

local function wait_for(what, condition)
  if not vim.wait(WAIT_MS, condition, 10) then
    error('timed out waiting for ' .. what)
  end
end

local function main()
  local published = 0
  local exit_code = nil
  local client_id = vim.lsp.start_client({
    name = 'kest-lsp',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    flags = { debounce_text_changes = 0 },
    handlers = {
      ['textDocument/publishDiagnostics'] = function() published = published + 1 end,
    },
    on_exit = function(code, signal) exit_code = signal == 0 and code or -signal end,
  })
  if not client_id then error('start_client failed') end
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  wait_for('initialize', function() return client.initialized end)
  wait_for('diagnostics after didOpen', function() return published >= 1 end)
  local uri = vim.uri_from_bufnr(buf)

  local rename = client.request_sync('textDocument/rename', {
    textDocument = { uri = uri }, position = { line = 1, character = 8 }, newName = 'total',
  }, WAIT_MS, buf)
  if not rename or rename.err or not rename.result then error('rename failed: ' .. vim.inspect(rename)) end
  vim.lsp.util.apply_workspace_edit(rename.result, client.offset_encoding or 'utf-16')
  local got = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  local want = { 'fn main() {', '    let total = 1', '    println("éé {total}")', '}' }
  if not vim.deep_equal(got, want) then
    error('unexpected text after rename: ' .. vim.inspect(got))
  end

  client.stop()
  wait_for('server exit', function() return exit_code ~= nil end)
  if exit_code ~= 0 then error('server exited with ' .. tostring(exit_code)) end
end

local ok, err = pcall(main)
if not ok then
  io.stderr:write('FAIL: ' .. tostring(err) .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
