;;; client.el --- Eglot drives kest-lsp: diagnostics, an edit, hover, rename, format  -*- lexical-binding: t -*-
;;
;; Runs in `emacs --batch'.  Opens the sample with Eglot, waits for the syntax
;; error, mends it and waits for the list to clear, asks for hover through eldoc,
;; renames with `eglot-rename' and formats with `eglot-format-buffer', and reads
;; the buffer back after each.  Every wait is bounded; any failure exits non-zero.

(require 'package)
(setq package-user-dir (expand-file-name "elpa" (getenv "HOME")))
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)

(defconst kest-test-server (getenv "KEST_LSP_BIN"))
(defconst kest-test-file (getenv "KEST_TEST_FILE"))
(defconst kest-test-wait 20.0 "Seconds any one wait may take.")

(define-derived-mode kest-mode prog-mode "Kest" "Major mode for kest sources.")
(add-to-list 'auto-mode-alist '("\\.kest\\'" . kest-mode))
(add-to-list 'eglot-server-programs `(kest-mode . (,kest-test-server)))
(setq eglot-send-changes-idle-time 0
      eglot-autoshutdown nil)
;; Formatting asks for the buffer's own indentation: four blanks.
(setq-default indent-tabs-mode nil tab-width 4)

(defun kest-test-fail (format-string &rest args)
  (let ((events (and (eglot-current-server)
                     (jsonrpc-events-buffer (eglot-current-server)))))
    (message "FAIL: %s" (apply #'format format-string args))
    (when (buffer-live-p events)
      (with-current-buffer events
        (message "%s" (buffer-substring-no-properties
                       (max (point-min) (- (point-max) 4000)) (point-max))))))
  (kill-emacs 1))

(defun kest-test-run-idle-timers ()
  "Run the idle timers that are due, as Emacs does once the user pauses.
A batch Emacs never becomes idle, and Eglot sends its didChange from one."
  (dolist (timer (copy-sequence timer-idle-list))
    (timer-event-handler timer)))

(defun kest-test-wait-for (what condition)
  "Wait until CONDITION returns non-nil, or fail naming WHAT."
  (let ((deadline (+ (float-time) kest-test-wait)))
    (while (not (funcall condition))
      (when (> (float-time) deadline) (kest-test-fail "timed out waiting for %s" what))
      (kest-test-run-idle-timers)
      (accept-process-output nil 0.05))))

(defun kest-test-diagnostics ()
  "The Flymake diagnostics of the current buffer, as Eglot reported them."
  ;; Flymake starts its backends after a command; in batch mode we ask it directly.
  (flymake-start)
  (flymake-diagnostics))

(defun kest-test-expect-text (what expected)
  (let ((text (buffer-substring-no-properties (point-min) (point-max))))
    (unless (equal text expected)
      (kest-test-fail "%s: the buffer holds\n%s\ninstead of\n%s" what text expected))))

(defun kest-test-goto (line column)
  "Point to 1-based LINE and 0-based COLUMN."
  (goto-char (point-min))
  (forward-line (1- line))
  (move-to-column column))

(defun kest-test-main ()
  (find-file kest-test-file)
  (switch-to-buffer (current-buffer))
  (unless (eq major-mode 'kest-mode) (kest-test-fail "the sample is not in kest-mode"))
  (apply #'eglot (eglot--guess-contact))
  (kest-test-wait-for "the server" (lambda () (eglot-current-server)))

  ;; The sample opens with one syntax error: the extra ')' on line 6.
  (kest-test-wait-for "the syntax error" (lambda () (kest-test-diagnostics)))
  (let ((diagnostic (car (kest-test-diagnostics))))
    (unless (eq (flymake-diagnostic-type diagnostic) 'eglot-error)
      (kest-test-fail "expected an error, got %S" (flymake-diagnostic-type diagnostic)))
    (unless (= (line-number-at-pos (flymake-diagnostic-beg diagnostic)) 6)
      (kest-test-fail "the error is not on line 6: %S" (flymake-diagnostic-text diagnostic))))

  ;; Mend it: the list clears once Eglot has sent the change.
  (kest-test-goto 6 25)
  (unless (eq (char-after) ?\)) (kest-test-fail "no ')' to delete at 6:25"))
  (delete-char 1)
  (kest-test-wait-for "the diagnostics to clear" (lambda () (null (kest-test-diagnostics))))

  ;; Hover through eldoc, on the call of `area'.
  (kest-test-goto 6 17)
  (let ((hover nil))
    (eglot-hover-eldoc-function (lambda (info &rest _) (setq hover (or info ""))))
    (kest-test-wait-for "hover" (lambda () hover))
    (unless (string-match-p (regexp-quote "fn area(r: f32) -> f32") hover)
      (kest-test-fail "unexpected hover: %S" hover)))

  ;; A name that is no name is refused with the server's reason.
  (kest-test-goto 6 9)
  (let ((refusal (condition-case err
                     (progn (eglot-rename "my-var") nil)
                   (error (error-message-string err)))))
    (unless (and refusal (string-match-p (regexp-quote "'my-var' is not a valid name") refusal))
      (kest-test-fail "an invalid new name was not refused: %S" refusal)))

  ;; Rename the local, its use inside the interpolation included.
  (eglot-rename "sum")
  (kest-test-expect-text
   "after eglot-rename"
   "fn area(r: f32) -> f32 {\nreturn r * r\n}\n\nfn main() {\n    let sum = area(2.0)\n    println(\"{sum}\")\n}\n")

  ;; Format: the body of `area' is indented.
  (eglot-format-buffer)
  (kest-test-expect-text
   "after eglot-format-buffer"
   "fn area(r: f32) -> f32 {\n    return r * r\n}\n\nfn main() {\n    let sum = area(2.0)\n    println(\"{sum}\")\n}\n")

  ;; Eglot waits for the answer to "shutdown" (an error if none comes in time), sends
  ;; "exit" and then deletes the process itself.
  (eglot-shutdown (eglot-current-server))
  (message "emacs client: all checks passed"))

(condition-case err
    (kest-test-main)
  (error (kest-test-fail "%s" (error-message-string err))))
(kill-emacs 0)
