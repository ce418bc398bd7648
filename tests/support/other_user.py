"""Running a program as another user (nobody), for the refusals that permission
bits make, which root never meets."""
import os
import shutil

NOBODY = 65534


def reachable_copy(program, folder):
    """A copy of program in folder where nobody may run it: the build folder may
    be private (a umask of 077), and so may folder itself."""
    path = os.path.join(folder, "bin", os.path.basename(program))
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path))
        shutil.copy(program, path)
    for place in (folder, os.path.dirname(path), path):
        os.chmod(place, 0o755)
    return path
