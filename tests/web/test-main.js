// Runs the test's main and hands its status to the page (melquizExit) once main has really
// returned: under Asyncify it returns early each time the program waits, and resumes later.
Module.onRuntimeInitialized = () => {
  const done = (status) => { self.melquizExit = status; };
  let status;
  try {
    status = callMain(Module.arguments || []);
  } catch (error) {
    console.error('main threw: ' + error);
    return done(134);
  }
  if (Asyncify.currData) {
    Asyncify.whenDone().then(done, (error) => {
      console.error('main threw: ' + error);
      done(134);
    });
  } else {
    done(status);
  }
};
